/*
 * Carries out the page's two requests to the desktop: opening an address and saving a body to
 * disk. Both decode their query parameters and answer with a short word. A save passes from the
 * checks through the dialog to a write that puts the finished file in place in one step.
 */
#include "bridge.h"

#include <fstream>
#include <random>

#include "request_routing.h"
#include "text.h"

namespace shell {
namespace {

std::string decoded_param(std::string_view query, std::string_view name) {
    const auto raw = query_param(query, name);
    return raw ? percent_decode(*raw) : std::string{};
}

// Controls could split the address where the browser reads it; format characters disguise it.
bool has_hidden_chars(std::string_view text) {
    bool hidden = false;
    for_each_char(text,
                  [&](char32_t c, std::string_view) { hidden |= is_control(c) || is_format(c); });
    return hidden;
}

}  // namespace

std::string_view handle_open(std::string_view query, const BridgeContext& bridge) {
    // Decoded before the checks, so that an escaped control such as "%0A" is seen as the character
    // it stands for.
    const std::string url = decoded_param(query, "url");
    if ((url.starts_with("http://") || url.starts_with("https://")) && !has_hidden_chars(url) &&
        bridge.open_url)
        bridge.open_url(url);
    return kOk;
}

SaveDialogRequest save_dialog_for(std::string_view suggested_name,
                                  std::optional<std::filesystem::path> downloads) {
    SaveDialogRequest request;
    request.title = "另存为";
    request.file_name = clean_file_name(suggested_name);
    request.start_folder = std::move(downloads);
    request.filter = save_filter_for(request.file_name);
    return request;
}

std::string_view handle_save(std::string_view query, std::string_view body, const BridgeContext& bridge) {
    SaveDialogHost* app = bridge.app ? bridge.app->get() : nullptr;
    // Checked before the dialog, so the user is not asked for a path that would get no file. A
    // body of exactly kMaxSaveBytes still passes.
    if (body.empty() || app == nullptr || body.size() > kMaxSaveBytes) return kCancel;
    const auto request = save_dialog_for(decoded_param(query, "name"), app->downloads_folder());
    const auto chosen = app->ask_save_path(request);
    if (!chosen) return kCancel;
    return write_file_whole(*chosen, body) ? kOk : kCancel;
}

bool write_file_whole(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    std::random_device random;
    std::filesystem::path temp = path;
    // Appending to the name keeps the file in the target's folder, so the rename stays within one
    // file system.
    temp += ".part-" + std::to_string(random());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so the check below also catches a disk that fills up
        // at the end.
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (!ec) return true;
    std::filesystem::remove(temp, ec);
    return false;
}

}  // namespace shell
