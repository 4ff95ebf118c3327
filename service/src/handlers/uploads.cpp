#include "handlers/uploads.h"

#include "core/dates.h"
#include "core/log.h"
#include "handlers/identity.h"
#include "uploads/picture_folder.h"
#include "uploads/upload_log.h"

namespace handlers {

namespace {

using server::Request;
using server::Response;

// Phone pictures, full size, fit; anything larger is refused before its body is read.
constexpr std::size_t kLargestPicture = 8 * 1024 * 1024;
constexpr std::size_t kLargestUploadBody = kLargestPicture + 64 * 1024;

struct Stored {
    std::optional<std::string> address;
    Response refusal;
};

// The caller's one picture in field "file", checked, counted against the caller's daily quota and
// written under a fresh name.
Stored store_picture(ServiceContext& context, const store::UserRecord& user,
                     uploads::UploadKind kind, const Request& request) {
    const server::UploadedFile* file = nullptr;
    for (const auto& part : request.files) {
        if (part.field != "file") continue;
        if (file) return {std::nullopt, server::failure_reply("一次只能上传一张图片")};
        file = &part;
    }
    if (!file) return {std::nullopt, server::failure_reply("缺少上传的图片")};
    if (file->bytes.size() > kLargestPicture) {
        return {std::nullopt, server::failure_reply("图片不能超过 8 MB")};
    }
    const auto type = uploads::sniff_image(file->bytes);
    if (!type) return {std::nullopt, server::failure_reply("只能上传 PNG、JPEG 或 WebP 图片")};
    uploads::UploadLog log(context.upload_dir);
    const std::int64_t now = context.now();
    const auto booking =
        log.book(user.id, kind, std::int64_t(file->bytes.size()), core::china_date_of(now), now);
    if (!booking) return {std::nullopt, server::failure_reply(booking.error())};
    const auto name = uploads::PictureFolder(context.upload_dir).save(file->bytes, *type);
    if (!name) {
        log.cancel(*booking);
        logs::error("picture_unsaved", {{"folder", context.upload_dir.string()}});
        return {std::nullopt, server::failure_reply("图片保存失败，请稍后再试")};
    }
    log.name(*booking, *name);
    return {uploads::picture_address(context.public_url, *name), {}};
}

Response uploaded(const std::string& address) {
    nlohmann::ordered_json body;
    body["success"] = true;
    body["avatarUrl"] = address;
    body["message"] = "上传成功";
    return server::json_reply(body);
}

// The avatar goes on the caller's own record at once, so other players see it too. The avatar it
// replaces goes from the disk when the caller uploaded it as an avatar (a record may name
// anyone's picture).
Response upload_avatar(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    const auto& user = *caller.user;
    auto stored = store_picture(context, user, uploads::UploadKind::avatar, request);
    if (!stored.address) return stored.refusal;
    context.store.accounts->update_profile(
        user.id, {user.nickname, *stored.address, user.slogan, user.stocks_json, user.train_count,
                  user.wealth});
    const auto old = uploads::picture_name_in(user.avatar_url);
    if (old && user.avatar_url != *stored.address &&
        uploads::UploadLog(context.upload_dir).is_own_avatar(user.id, *old)) {
        uploads::PictureFolder(context.upload_dir).remove(*old);
    }
    return uploaded(*stored.address);
}

Response upload_image(ServiceContext& context, const Request& request) {
    auto caller = identify_caller(context, request);
    if (!caller.user) return caller.refusal;
    auto stored = store_picture(context, *caller.user, uploads::UploadKind::image, request);
    if (!stored.address) return stored.refusal;
    return uploaded(*stored.address);
}

// Served with their sniffed type only, never sniffed again by the browser, and never run as a
// document if opened on their own.
Response picture(ServiceContext& context, const Request& request) {
    const std::string_view name =
        std::string_view(request.path).substr(request.path.rfind('/') + 1);
    auto picture = uploads::PictureFolder(context.upload_dir).read(name);
    if (!picture) return server::transport_failure_reply(404, "图片不存在");
    Response response;
    response.content_type = std::string(picture->type.mime);
    response.body = std::move(picture->bytes);
    response.headers = {{"X-Content-Type-Options", "nosniff"},
                        {"Content-Security-Policy", "default-src 'none'; sandbox"}};
    return response;
}

}  // namespace

void add_upload_routes(server::Router& router, ServiceContext& context) {
    router.on_post(
        "uploadAvatar.php", [&context](const Request& r) { return upload_avatar(context, r); },
        kLargestUploadBody);
    router.on_post(
        "uploadImage.php", [&context](const Request& r) { return upload_image(context, r); },
        kLargestUploadBody);
    router.on_get_under("uploads/", [&context](const Request& r) { return picture(context, r); });
}

}  // namespace handlers
