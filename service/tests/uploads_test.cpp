// Picture uploads, the feedback form and the pictures served back.
#include <gtest/gtest.h>

#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <filesystem>

#include "login_helper.h"
#include "service_process.h"
#include "uploads/image_type.h"
#include "uploads/picture_folder.h"
#include "uploads/upload_log.h"

namespace service_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The length is given because the literal holds zero bytes, which would otherwise end the string.
// The 16 bytes are the signature, the chunk length and "IHDR"; 17 more fill the chunk's 13 data
// bytes and 4 checksum bytes, 33 in all.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string(17, '\1');
const std::string kJpeg = "\xff\xd8\xff\xe0\0\x10JFIF";
// A RIFF container names its format at offset 8, which is where this differs from the WAVE case
// below.
const std::string kWebp = std::string("RIFF\x24\0\0\0WEBPVP8 ", 16) + std::string(8, '\0');

TEST(ImageSniffing, TheBytesDecideNotTheName) {
    // Each entry pairs bytes with the expected extension, "" meaning refused. Several refused ones
    // begin like an accepted type, a PNG signature followed by HTML or a RIFF file holding WAVE,
    // so matching the first few bytes is not enough to pass.
    const std::pair<std::string, std::string> cases[] = {
        {kPng, "png"},
        {kJpeg, "jpg"},
        {kWebp, "webp"},
        {"<html><script>alert(1)</script></html>", ""},
        {kPng.substr(0, 20), ""},  // cut before its header chunk
        {std::string("\x89PNG\r\n\x1a\n", 8) + "<html>..................", ""},
        {"GIF89a......", ""},
        {std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + "........", ""},
        {"", ""},
    };
    for (const auto& [bytes, extension] : cases) {
        const auto type = uploads::sniff_image(bytes);
        // An empty optional is folded into "", which lets one expectation cover both outcomes.
        EXPECT_EQ(type ? std::string(type->extension) : "", extension) << bytes.substr(0, 12);
    }
}

TEST(PictureNames, OnlyNamesTheServiceMakesAreAccepted) {
    const std::string good = std::string(32, 'a') + ".png";
    EXPECT_TRUE(uploads::is_picture_name(good));
    // Each bad name departs from the good one in its extension, length, letter case or path. "../"
    // plus 29 letters is again 32 characters, so a length check alone would let it through.
    for (const std::string& bad : std::vector<std::string>{
             std::string(32, 'a') + ".html", std::string(31, 'a') + ".png",
             std::string(32, 'A') + ".png", "../" + std::string(29, 'a') + ".png",
             std::string(32, 'a') + ".png/x", std::string()}) {
        EXPECT_FALSE(uploads::is_picture_name(bad)) << bad;
    }
    EXPECT_EQ(uploads::picture_name_in("//127.0.0.1:8780/uploads/" + good).value_or(""), good);
    // Neither address yields a name: the first has no uploads path, and the second has more text
    // after the picture's name.
    EXPECT_FALSE(uploads::picture_name_in("blob:http://127.0.0.1:18888/" + std::string(36, 'a')));
    EXPECT_FALSE(uploads::picture_name_in("//127.0.0.1:8780/uploads/../" + good + "/x"));
}

TEST(PictureNames, AddressesSurviveTheClientsHttpsRewrite) {
    // An http base loses its scheme and its trailing slash, leaving an address that takes the
    // scheme of the page that loads it. An https base keeps its scheme.
    EXPECT_EQ(uploads::picture_address("http://127.0.0.1:8780/", "n.png"),
              "//127.0.0.1:8780/uploads/n.png");
    EXPECT_EQ(uploads::picture_address("https://example.org", "n.png"),
              "https://example.org/uploads/n.png");
}

TEST(UploadQuota, ADayHoldsTwentyPicturesAndThirtyTwoMegabytes) {
    constexpr std::int64_t kMb = 1024 * 1024;
    // Each case gives the day's use before the upload, the size of the new picture and whether it
    // still fits. With 19 pictures used the twentieth fits, and with 20 used even one byte is
    // refused. For size, 24 MB used plus 8 MB makes exactly 32 MB and fits, while one byte more
    // does not.
    const struct {
        uploads::DayUse used;
        std::int64_t bytes;
        bool fits;
    } cases[] = {
        {{0, 0}, 8 * kMb, true},
        {{19, 0}, 100, true},
        {{20, 0}, 1, false},
        {{3, 24 * kMb}, 8 * kMb, true},  // exactly the day's bytes
        {{3, 24 * kMb}, 8 * kMb + 1, false},
    };
    for (const auto& c : cases) {
        const auto refusal = uploads::quota_refusal(c.used, c.bytes);
        EXPECT_EQ(!refusal, c.fits) << c.used.pictures << " " << c.used.bytes << " " << c.bytes;
        if (refusal) EXPECT_TRUE(refusal->ends_with("请明天再试")) << *refusal;
    }
}

// Takes base by value, so the caller's object stays as it was. Keys in changes replace those of
// the same name and the rest are kept.
json with(json base, const json& changes) {
    base.update(changes);
    return base;
}

// Builds the form body by hand, the openid part first and the file after it. Each delimiter is
// "--" plus the boundary "b0und", which must match the one in the request's Content-Type, and the
// last also ends in "--". The file part says image/png whatever the bytes are, so a test can tell
// whether the service goes by the content.
std::string multipart(const std::string& openid, const std::string& bytes,
                      const std::string& filename = "photo.png") {
    return "--b0und\r\nContent-Disposition: form-data; name=\"openid\"\r\n\r\n" + openid +
           "\r\n--b0und\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + filename +
           "\"\r\nContent-Type: image/png\r\n\r\n" + bytes + "\r\n--b0und--\r\n";
}

// Gives each test a real service, with its database and data folder in one temporary directory,
// and a signed-up user. The member order matters: the service needs the directory and the sign-up
// needs the service. Destruction runs in reverse, so the service has stopped before its folder is
// removed.
class Uploads : public ::testing::Test {
  protected:
    TempDir dir;
    // Passing flags replaces the constructor's default list, so --no-demo has to be repeated.
    ServiceProcess service{dir.path() / "service.db",
                           {"--no-demo", "--data-dir", dir.path().string()}};
    SignedIn user = sign_up(service.port(), "uploader");

    // An empty openid means the user's own. The session header is the user's in either case, so
    // another openid makes the form and the session disagree.
    HttpResult upload(const std::string& path, const std::string& bytes,
                      const std::string& openid = "") {
        return http_request(service.port(), "POST", path,
                            multipart(openid.empty() ? user.openid : openid, bytes),
                            "multipart/form-data; boundary=b0und", user.token_header());
    }
    // Counts only files whose names the service would accept as pictures. If the uploads folder
    // does not exist, the error code is set and the count stays 0.
    std::size_t stored_pictures() {
        std::error_code ec;
        std::size_t count = 0;
        for (auto it = fs::directory_iterator(dir.path() / "uploads", ec);
             !ec && it != fs::directory_iterator(); ++it) {
            if (uploads::is_picture_name(it->path().filename().string())) ++count;
        }
        return count;
    }
    HttpResult fetch(const std::string& address) {
        // Drops the host and keeps the path from "/uploads/" on, as http_get supplies the address
        // itself.
        return http_get(service.port(), address.substr(address.find("/uploads/")));
    }
};

TEST_F(Uploads, AnAvatarIsStoredServedAndKeptOnTheUserRecord) {
    const auto answer = upload("/uploadAvatar.php", kPng).json();
    ASSERT_EQ(answer["success"], true) << answer;
    const std::string address = answer["avatarUrl"];
    EXPECT_TRUE(address.starts_with("//127.0.0.1:")) << address;

    const auto picture = fetch(address);
    EXPECT_EQ(picture.status, 200u);
    EXPECT_EQ(picture.body, kPng);
    EXPECT_EQ(picture.header("content-type"), "image/png");
    // Tells browsers to keep to the declared type instead of guessing one from uploaded bytes.
    EXPECT_EQ(picture.header("x-content-type-options"), "nosniff");

    const auto player = post_json(service.port(), "/news/getplayersInfo.php",
                                  {{"openid", user.openid}}, user.token_header());
    EXPECT_EQ(player.json()["data"]["avatar_url"], address);
    // A new sign-in has to return the same address, which shows that it was kept with the user and
    // not merely echoed by the upload.
    EXPECT_EQ(sign_in(service.port(), "uploader").user["avatar_url"], address);
}

TEST_F(Uploads, ANewAvatarReplacesTheOldOnesFile) {
    const std::string first = upload("/uploadAvatar.php", kPng).json()["avatarUrl"];
    const std::string second = upload("/uploadAvatar.php", kJpeg).json()["avatarUrl"];
    // The checks below expect one address to be gone and the other to work, so they make sense
    // only if the two differ.
    ASSERT_NE(first, second);
    EXPECT_EQ(fetch(first).status, 404u);
    EXPECT_EQ(fetch(second).body, kJpeg);
    EXPECT_EQ(stored_pictures(), 1u);
}

// Avatars and feedback pictures share the day's quota; the next user's is their own.
TEST_F(Uploads, TheTwentyFirstPictureOfADayIsRefusedClearly) {
    for (int i = 0; i < uploads::kPicturesPerDay; ++i) {
        // Even rounds send avatars and odd rounds feedback pictures, so the limit is reached only
        // if both paths add to one tally.
        const auto path = i % 2 ? "/uploadImage.php" : "/uploadAvatar.php";
        ASSERT_EQ(upload(path, kPng).json()["success"], true) << i;
    }
    // Replacing an avatar deletes the old file, so fewer files remain than were uploaded. The
    // count is therefore taken here and compared after the refusals.
    const std::size_t kept = stored_pictures();
    for (const auto path : {"/uploadImage.php", "/uploadAvatar.php"}) {
        const auto answer = upload(path, kPng).json();
        EXPECT_NE(answer["success"], true) << path;
        EXPECT_EQ(answer["message"], "今日上传图片已达20张，请明天再试") << path;
    }
    EXPECT_EQ(stored_pictures(), kept);

    const auto other = sign_up(service.port(), "other");
    const auto answer = http_request(service.port(), "POST", "/uploadImage.php",
                                     multipart(other.openid, kPng),
                                     "multipart/form-data; boundary=b0und", other.token_header());
    EXPECT_EQ(answer.json()["success"], true) << answer.body;
}

TEST_F(Uploads, PicturesOfEveryKindAreServedWithTheirOwnType) {
    // These go out in a form part labelled image/png, so the right type in the reply can only come
    // from the bytes. PNG itself is covered by the avatar test.
    const std::pair<std::string, std::string> kinds[] = {{kJpeg, "image/jpeg"},
                                                         {kWebp, "image/webp"}};
    for (const auto& [bytes, mime] : kinds) {
        const auto answer = upload("/uploadImage.php", bytes).json();
        ASSERT_EQ(answer["success"], true) << answer;
        const auto picture = fetch(answer["avatarUrl"].get<std::string>());
        EXPECT_EQ(picture.header("content-type"), mime);
        EXPECT_EQ(picture.body, bytes);
    }
}

TEST_F(Uploads, RefusedUploadsStoreNothing) {
    const auto stranger = sign_up(service.port(), "stranger");
    // The requests are sent while this table is built, before the first check runs. The truncated
    // body is still a complete HTTP request, since its Content-Length is computed from the cut
    // text; what it lacks is the closing boundary.
    const std::pair<const char*, HttpResult> cases[] = {
        {"html named png", upload("/uploadImage.php", "<html><script>alert(1)</script></html>")},
        {"gif", upload("/uploadAvatar.php", "GIF89a" + std::string(64, '\0'))},
        {"someone else's openid", upload("/uploadAvatar.php", kPng, stranger.openid)},
        {"no file part",
         http_request(service.port(), "POST", "/uploadImage.php",
                      "--b0und\r\nContent-Disposition: form-data; name=\"openid\"\r\n\r\n" +
                          user.openid + "\r\n--b0und--\r\n",
                      "multipart/form-data; boundary=b0und", user.token_header())},
        {"no session",
         http_request(service.port(), "POST", "/uploadImage.php", multipart(user.openid, kPng),
                      "multipart/form-data; boundary=b0und")},
        {"truncated body",
         http_request(service.port(), "POST", "/uploadImage.php",
                      multipart(user.openid, kPng).substr(0, 150),
                      "multipart/form-data; boundary=b0und", user.token_header())},
    };
    for (const auto& [what, answer] : cases) {
        // A missing success field reads as null and counts as refused too; the next check also
        // wants a message the user can be shown.
        EXPECT_NE(answer.json()["success"], true) << what;
        EXPECT_FALSE(answer.json().value("message", "").empty()) << what;
    }
    EXPECT_EQ(stored_pictures(), 0u);
}

// Only the head is sent: the refusal comes before the 20 MB would be read.
TEST_F(Uploads, ATwentyMegabyteUploadIsRefusedUnread) {
    namespace net = boost::asio;
    namespace http = boost::beast::http;
    // Written on a raw stream because http_request would send a body and compute the length from
    // it.
    net::io_context io;
    boost::beast::tcp_stream stream(io);
    stream.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), service.port()));
    // Announces 20971520 bytes, which is 20 * 1024 * 1024, and ends after the blank line.
    const std::string head =
        "POST /uploadImage.php HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(service.port()) +
        "\r\nContent-Type: multipart/form-data; boundary=b0und\r\n"
        "X-Session-Token: " +
        user.token + "\r\nContent-Length: 20971520\r\n\r\n";
    net::write(stream, net::buffer(head));
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> response;
    // A service that waited for the announced body would leave this read without an answer.
    http::read(stream, buffer, response);
    EXPECT_EQ(response.result_int(), 413u);
    EXPECT_EQ(stored_pictures(), 0u);
}

TEST_F(Uploads, UnknownAndMalformedPictureNamesAreNotFound) {
    // The first name is well formed but was never stored. The second has an encoded slash and,
    // once decoded, points at the real database one level above the uploads folder. The others are
    // a name that is not a picture's and an empty one.
    const std::string paths[] = {"/uploads/" + std::string(32, 'a') + ".png",
                                 "/uploads/..%2fservice.db", "/uploads/service.db", "/uploads/"};
    for (const auto& path : paths) {
        EXPECT_EQ(http_get(service.port(), path).status, 404u) << path;
    }
}

TEST_F(Uploads, FeedbackIsStoredWithItsPicturesAndListedForTheOperator) {
    // The picture has to be uploaded first, since the feedback refers to it by the address
    // returned here.
    const std::string picture = upload("/uploadImage.php", kPng).json()["avatarUrl"];
    const auto answer = post_json(service.port(), "/submitFeedback.php",
                                  {{"feedback", "图表缩放<b>很好用</b>"},
                                   {"type", "产品建议"},
                                   {"images", json::array({picture})},
                                   {"userId", user.openid}},
                                  user.token_header());
    EXPECT_EQ(answer.json()["success"], true) << answer.body;

    std::string output;
    ASSERT_EQ(
        run_service_command(
            {"feedback", "list", "--database", (dir.path() / "service.db").string()}, &output),
        0)
        << output;
    // The command prints one JSON object per line, and the first line is the row checked here.
    const auto row = json::parse(output.substr(0, output.find('\n')));
    EXPECT_EQ(row["userid"], user.userid);
    EXPECT_EQ(row["type"], "产品建议");
    // The markup comes back exactly as it was sent.
    EXPECT_EQ(row["text"], "图表缩放<b>很好用</b>");
    // Only the file name is kept, the part of the address after its last slash.
    EXPECT_EQ(row["images"], json::array({picture.substr(picture.rfind('/') + 1)}));
}

TEST_F(Uploads, BadFeedbackIsRefusedAndNothingIsStored) {
    const auto stranger = sign_up(service.port(), "stranger");
    const std::string picture = upload("/uploadImage.php", kPng).json()["avatarUrl"];
    // A body meant to be valid in every field; each case below changes just one, so a refusal can
    // be traced to that field.
    const json good = {
        {"feedback", "好"}, {"type", "其他"}, {"images", json::array()}, {"userId", user.openid}};
    std::string too_long;
    // Each character takes three bytes in UTF-8, so the text is 1201 characters but 3603 bytes
    // long.
    for (int i = 0; i < 1201; ++i) too_long += "字";
    // The picture never stored has a well-formed name, so its shape alone gives no reason to
    // refuse it. The four pictures repeat one valid address, which leaves their number as the
    // thing under test.
    const std::pair<const char*, json> cases[] = {
        {"blank text", with(good, {{"feedback", " \n "}})},
        {"1201 characters", with(good, {{"feedback", too_long}})},
        {"unknown type", with(good, {{"type", "投诉"}})},
        {"four pictures", with(good, {{"images", {picture, picture, picture, picture}}})},
        {"a local address", with(good, {{"images", {"blob:http://127.0.0.1:18888/1"}}})},
        {"a picture never stored",
         with(good, {{"images", {"//127.0.0.1:1/uploads/" + std::string(32, 'b') + ".png"}}})},
        {"someone else's userId", with(good, {{"userId", stranger.openid}})},
    };
    for (const auto& [what, body] : cases) {
        const auto answer =
            post_json(service.port(), "/submitFeedback.php", body, user.token_header());
        EXPECT_NE(answer.json()["success"], true) << what;
    }
    std::string output;
    run_service_command({"feedback", "list", "--database", (dir.path() / "service.db").string()},
                        &output);
    EXPECT_EQ(output, "");
}

}  // namespace
}  // namespace service_test
