// The points calls over HTTP: sign-in, the ledger's history, invites with settlement, QR pictures.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>

#include "login_helper.h"
#include "service_process.h"

namespace service_test {
namespace {

using nlohmann::json;

// Every test gets a fresh directory, database and service process, so balances start at zero and
// user names can be reused between tests. The directory is declared before the service because the
// database path comes from it, and members are destroyed in reverse order, so the service goes
// first. The helpers send a signed-in user's token and hand back the parsed JSON body.
class PointsCalls : public ::testing::Test {
  protected:
    TempDir dir;
    ServiceProcess service{dir.path() / "service.db"};
    unsigned short port() const { return service.port(); }

    // The token is always the user's own, while openid can name somebody else; that is how the
    // tests ask for another user's data. Left empty, it falls back to the user's own.
    json get(const SignedIn& user, const std::string& path, const std::string& openid = "") {
        return http_get(
                   port(),
                   "/signin/signin/" + path + "?openid=" + (openid.empty() ? user.openid : openid),
                   user.token_header())
            .json();
    }
    json post(const SignedIn& user, const std::string& path, const json& body) {
        return post_json(port(), "/signin/signin/" + path, body, user.token_header()).json();
    }
    // The nickname sent is deliberately not the user's real one, so a test can tell whether the
    // service believed it or used what it has stored.
    json bind(const SignedIn& user, const std::string& code, const std::string& channel = "link") {
        return post(user, "bind_invite.php",
                    {{"invitee_openid", user.openid},
                     {"code", code},
                     {"invitee_nick", "whatever"},
                     {"channel", channel}});
    }
    // Appends one training result, which is what later settles an invite. The result travels as
    // JSON text inside the JSON body, hence the dump(). The function returns void because
    // ASSERT_EQ needs that, and a failure leaves only this helper, not the test that called it.
    void train(const SignedIn& user, const std::string& session_id) {
        const json record = {{"session_id", session_id},
                             {"openid", user.openid},
                             {"stockCode", "000001.SZ"},
                             {"totalReturnRate", 1.5}};
        const auto answer =
            post_json(port(), "/new_allResults.php",
                      {{"action", "append"}, {"openid", user.openid}, {"result", record.dump()}},
                      user.token_header());
        ASSERT_EQ(answer.json()["status"], "success");
    }
    std::int64_t balance(const SignedIn& user) {
        return get(user, "getsignstatus.php")["data"]["totalPoints"];
    }
};

TEST_F(PointsCalls, SignInPaysTenOnceAndShowsInTheHistory) {
    const auto user = sign_up(port(), "signer");
    // The whole data object is compared, so an extra or missing field fails as well as a wrong
    // value.
    EXPECT_EQ(get(user, "getsignstatus.php")["data"],
              json({{"totalPoints", 0}, {"signed", false}}));
    const auto first = post(user, "signin.php", {{"openid", user.openid}, {"type", "sign"}});
    EXPECT_EQ(first["code"], 0);
    EXPECT_EQ(first["msg"], "签到成功，获得10积分");
    EXPECT_EQ(first["data"]["totalPoints"], 10);
    const auto again = post(user, "signin.php", {{"openid", user.openid}, {"type", "sign"}});
    // The refusal is pinned by its message; the code only has to differ from 0.
    EXPECT_NE(again["code"], 0);
    EXPECT_EQ(again["msg"], "今日已签到");
    // The refused second call changed nothing: 10 points, not 20.
    EXPECT_EQ(get(user, "getsignstatus.php")["data"],
              json({{"totalPoints", 10}, {"signed", true}}));

    const auto log = get(user, "user_points_log.php");
    EXPECT_EQ(log["code"], 0);
    // One entry for two calls, so the refused sign-in left no trace in the history either.
    ASSERT_EQ(log["data"].size(), 1u);
    EXPECT_EQ(log["data"][0]["type"], "sign");
    EXPECT_EQ(log["data"][0]["kind"], "earned");
    EXPECT_EQ(log["data"][0]["points"], 10);
    // Only the length of the date is checked, since its value depends on the day the test runs.
    EXPECT_EQ(log["data"][0]["date"].get<std::string>().size(), 10u);
    EXPECT_EQ(log["stats"], json({{"total_earned", 10}, {"total_spent", 0}}));
}

TEST_F(PointsCalls, EveryCallActsForTheTokensOwnUserOnly) {
    const auto alice = sign_up(port(), "alice");
    const auto bob = sign_up(port(), "bob");
    for (const char* path : {"getsignstatus.php", "user_points_log.php", "get_code.php"}) {
        // Alice's token with Bob's openid. The refusal is read from the code inside the JSON body.
        EXPECT_EQ(get(alice, path, bob.openid)["code"], 401) << path;
    }
    EXPECT_EQ(post(alice, "signin.php", {{"openid", bob.openid}, {"type", "sign"}})["code"], 401);
    // Had this gone through, Alice would have made herself Bob's inviter with her own code.
    EXPECT_EQ(
        post(alice, "bind_invite.php",
             {{"invitee_openid", bob.openid}, {"code", alice.userid}, {"channel", "card"}})["code"],
        401);
    // No token at all, and this time it is the HTTP status that is checked.
    EXPECT_EQ(http_get(port(), "/signin/signin/getsignstatus.php?openid=" + alice.openid).status,
              401u);
    // The refused calls must also have written nothing: Bob has no sign-in points and Alice has no
    // invited friend.
    EXPECT_EQ(balance(bob), 0);
    EXPECT_EQ(get(alice, "get_code.php")["data"]["invited"], 0);
}

TEST_F(PointsCalls, AnInvitedFriendsFirstTrainingPaysBothOnce) {
    const auto inviter = sign_up(port(), "inviter");
    const auto friend_ = sign_up(port(), "friend");
    // The invite code is simply the inviter's userid, which the tests then pass to bind().
    EXPECT_EQ(get(inviter, "get_code.php")["data"]["invite_code"], inviter.userid);

    const auto bound = bind(friend_, inviter.userid);
    EXPECT_EQ(bound["code"], 0);
    EXPECT_EQ(bound["data"]["bound"], true);
    // Spaces around a typed code are trimmed, and binding again to the same inviter reports bound
    // once more instead of an error.
    EXPECT_EQ(bind(friend_, "  " + inviter.userid + " ", "manual")["data"]["bound"], true);

    train(friend_, "1772294400-aaaaa");
    // A second training under another session id must not pay again; if it did, the balances below
    // would be 200 and 40.
    train(friend_, "1772294500-bbbbb");
    EXPECT_EQ(balance(inviter), 100);
    EXPECT_EQ(balance(friend_), 20);

    const auto code = get(inviter, "get_code.php")["data"];
    // Two successful bind calls still count as one invited friend.
    EXPECT_EQ(code["invited"], 1);
    EXPECT_EQ(code["settled"], 1);
    EXPECT_EQ(code["reward_total"], 100);
    ASSERT_EQ(code["list"].size(), 1u);
    EXPECT_EQ(code["list"][0]["invitee_nick"], "friend");  // the stored nickname, not the claim
    EXPECT_EQ(code["list"][0]["status"], 2);
    EXPECT_EQ(code["list"][0]["my_reward"], 100);
}

TEST_F(PointsCalls, RefusedBindingsSayWhy) {
    const auto inviter = sign_up(port(), "inviter");
    const auto other = sign_up(port(), "other");
    const auto friend_ = sign_up(port(), "friend");
    const auto veteran = sign_up(port(), "veteran");
    // The "second inviter" case needs this binding in place, so the test stops here if it fails.
    ASSERT_EQ(bind(friend_, inviter.userid)["code"], 0);
    // The veteran trains before any binding, which is what makes this user an old one.
    train(veteran, "1772294400-aaaaa");

    struct Case {
        const char* what;
        // A reference, so the users created above have to outlive the table.
        const SignedIn& user;
        std::string code;
        std::string channel;
        int answer;
        json data;
    };
    // The number is the expected answer code and the JSON the expected data. A code of 0 does not
    // mean bound: the old user gets 0 with bound false and a reason. Empty data is written
    // json::object() because plain braces would make a null, which does not equal {}.
    const Case cases[] = {
        {"empty code", other, "  ", "manual", 1, json::object()},
        {"unknown code", other, "k_nobody", "manual", 2, json::object()},
        {"over-long code", other, std::string(500, 'k'), "manual", 2, json::object()},
        {"own code", other, other.userid, "manual", 3, json::object()},
        {"second inviter",
         friend_,
         other.userid,
         "card",
         4,
         {{"bound", false}, {"is_new", true}, {"reason", "bound_elsewhere"}}},
        {"old user",
         veteran,
         inviter.userid,
         "card",
         0,
         {{"bound", false}, {"is_new", false}, {"reason", "old_user"}}},
    };
    for (const auto& c : cases) {
        const auto answer = bind(c.user, c.code, c.channel);
        EXPECT_EQ(answer["code"], c.answer) << c.what;
        EXPECT_EQ(answer["data"], c.data) << c.what;
        EXPECT_FALSE(answer["msg"].get<std::string>().empty()) << c.what;
    }
    // A channel the service does not know is refused with 1, the same code as an empty invite
    // code.
    EXPECT_EQ(bind(other, inviter.userid, "telegram")["code"], 1);
    // Only the friend bound during the setup counts; none of the refused attempts added to either
    // list.
    EXPECT_EQ(get(inviter, "get_code.php")["data"]["invited"], 1);
    EXPECT_EQ(get(other, "get_code.php")["data"]["invited"], 0);
}

// Reads a QR picture with the zbarimg program, which has to be installed. Its error output is
// discarded, so a missing program or an unreadable picture gives an empty string and the caller's
// comparison fails. The path stands in single quotes and must not contain one itself.
std::string zbar_read(const std::filesystem::path& png) {
    const std::string command = "zbarimg --raw -q '" + png.string() + "' 2>/dev/null";
    // The unique_ptr calls pclose on every way out, and not at all if popen returned null; the
    // loop below checks for that null too.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    // fgets stops at a line's end or at a full buffer, so longer output is put together from
    // several reads.
    std::array<char, 4096> buffer{};
    while (pipe && std::fgets(buffer.data(), int(buffer.size()), pipe.get())) out += buffer.data();
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST_F(PointsCalls, TheQrPictureReadsBackToItsTextAcrossOrigins) {
    // The text has its own "#", "?" and "=", which would cut or split the request's address if
    // they were not escaped.
    const std::string link =
        "http://127.0.0.1:18888/index.html#/pages/points/invite_friend/"
        "invite_friend?invite_code=k_12345";
    std::string encoded;
    // The loop variable is unsigned because isalnum must not be given a negative value, and a
    // negative char would print as more than two hex digits.
    for (unsigned char c : link) {
        // Room for "%", two digits and the ending zero; a colon becomes "%3A".
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        encoded += std::isalnum(c) ? std::string(1, char(c)) : std::string(hex);
    }
    // Two sizes of cell must both be readable. Each writes a file of its own, so the second
    // reading cannot find the first picture.
    for (const char* cell : {"8", "3"}) {
        const auto answer = http_get(
            port(),
            "/signin/signin/qrcode.php?text=" + encoded + "&cell=" + cell + "&v=2&t=1772294400000",
            {{"Origin", "http://127.0.0.1:18890"}});
        ASSERT_EQ(answer.status, 200u) << cell;
        EXPECT_EQ(answer.header("content-type"), "image/png");
        // The answer names the asking origin, which lets a page served from another port read it.
        EXPECT_EQ(answer.header("access-control-allow-origin"), "http://127.0.0.1:18890");
        EXPECT_EQ(answer.header("x-content-type-options"), "nosniff");
        const auto file = dir.path() / (std::string("qr-") + cell + ".png");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before zbarimg opens it.
        std::ofstream(file, std::ios::binary) << answer.body;
        EXPECT_EQ(zbar_read(file), link) << cell;
    }
}

TEST_F(PointsCalls, QrRequestsOutsideTheBoundsAreRefusedClearly) {
    struct Case {
        const char* what;
        std::string query;
        std::string message;
    };
    // "8px" must be refused as a whole and not read as 8, and an oversized cell must be turned
    // down, not lowered to the limit.
    const Case cases[] = {
        {"no text", "cell=8", "缺少二维码内容 text"},
        {"text over 1 KB", "text=" + std::string(2000, 'a'), "二维码内容过长（最多 1024 字节）"},
        {"cell zero", "text=a&cell=0", "cell 须在 1 到 20 之间"},
        {"huge cell", "text=a&cell=100000", "cell 须在 1 到 20 之间"},
        {"cell not a number", "text=a&cell=8px", "cell 须为整数"},
    };
    // These refusals use a real HTTP status and a "message" field, unlike the points calls above
    // with their "code" and "msg". No token is sent.
    for (const auto& c : cases) {
        const auto answer = http_get(port(), "/signin/signin/qrcode.php?" + c.query);
        EXPECT_EQ(answer.status, 400u) << c.what;
        EXPECT_EQ(answer.json()["message"], c.message) << c.what;
    }
    // 100 KB of address is beyond the server's header limit: refused before any handler.
    bool refused = false;
    // The server may answer with an error status or close the connection while the client is still
    // sending, which the client reports by throwing. Both count as refused.
    try {
        refused =
            http_get(port(), "/signin/signin/qrcode.php?text=" + std::string(100000, 'a')).status >=
            400;
    } catch (const std::exception&) {
        refused = true;  // the connection closed
    }
    EXPECT_TRUE(refused);
    // An ordinary request still works after the huge one, and cell may be left out.
    EXPECT_EQ(http_get(port(), "/signin/signin/qrcode.php?text=a").status, 200u);
}

}  // namespace
}  // namespace service_test
