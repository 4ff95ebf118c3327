// The record book and the settings over HTTP: what is stored is what is read back.
#include <gtest/gtest.h>

#include "login_helper.h"
#include "service_process.h"

namespace service_test {
namespace {

using nlohmann::json;

// Both arguments are pasted into the JSON text without escaping, so they must not hold quotes or
// backslashes, or the parse throws.
json record(const std::string& session_id, const std::string& openid) {
    // Field order matters to the client: it is kept as sent.
    return json::parse(
        R"({"selectedTargets":"","session_id":")" + session_id + R"(","openid":")" + openid +
        R"(","newstartDate":"20230706","startDate":"20240102","endDate":"20240202","stockName":"平安银行","stockCode":"000001.SZ","totalReturnRate":3.5,"transactions":[]})");
}

// GoogleTest builds a new fixture for each test, so every test starts with its own database file
// and a newly signed up account, and no records carry over.
class RecordBook : public ::testing::Test {
  protected:
    // The order of these three members matters: the service needs the directory for its database,
    // and the sign-up needs the running service's port. They are destroyed in reverse, so the
    // directory outlives the service that uses it.
    TempDir dir;
    ServiceProcess service{dir.path() / "service.db"};
    SignedIn user = sign_up(service.port(), "trainer");

    // Takes the body by value and writes the signed-in user's openid into it, so the tests can
    // leave it out. This names the caller only; the openid inside a record is a separate matter.
    HttpResult call(json body) {
        body["openid"] = user.openid;
        return post_json(service.port(), "/new_allResults.php", body, user.token_header());
    }
    // The book travels as a string of JSON inside the JSON answer, so this returns text. Callers
    // that need its structure parse it a second time.
    std::string read_book() { return call({{"action", "read"}}).json()["allResults"]; }
    // Hides the free function of the same name, which is why the call inside has to be qualified.
    json record(const std::string& session_id) {
        return service_test::record(session_id, user.openid);
    }
};

TEST_F(RecordBook, SaveReplacesTheBookAndReadGivesItBackAsSent) {
    // Put together from `dump()` output, which has no spaces, because the comparison below is on
    // the text: a service that reformatted or reordered the book would fail it.
    const std::string book = R"({"20240105":[)" + record("1704412800-aaaaa").dump() + "," +
                             record("1704412900-bbbbb").dump() + R"(],"20240201":[)" +
                             record("1706745600-ccccc").dump() + "]}";
    EXPECT_EQ(call({{"action", "save"}, {"allResults", book}}).json()["status"], "success");
    EXPECT_EQ(read_book(), book);

    // Shares no date with the first book, so a save that merged instead of replacing would leave
    // the January and February entries behind.
    const std::string smaller = R"({"20240301":[)" + record("1709251200-ddddd").dump() + "]}";
    call({{"action", "save"}, {"allResults", smaller}});
    EXPECT_EQ(read_book(), smaller);
}

TEST_F(RecordBook, ADateHoldingOneRecordIsStoredAsAList) {
    // The date maps straight to an object here, without brackets. The service accepts that and
    // wraps it, so what is read back has a list under each date.
    call({{"action", "save"},
          {"allResults", R"({"20240105":)" + record("1704412800-aaaaa").dump() + "}"}});
    EXPECT_EQ(read_book(), R"({"20240105":[)" + record("1704412800-aaaaa").dump() + "]}");
}

TEST_F(RecordBook, AppendIsKeyedBySessionIdAndRepeatsChangeNothing) {
    const auto first = call({{"action", "append"},
                             {"userid", user.userid},
                             {"result", record("1704412800-aaaaa").dump()}});
    // The same session id again, this time with an empty `userid`. It must report success, not an
    // error, so that a client can repeat a request whose answer it lost.
    const auto again =
        call({{"action", "append"}, {"userid", ""}, {"result", record("1704412800-aaaaa").dump()}});
    call({{"action", "append"},
          {"userid", user.userid},
          {"result", record("1704499200-bbbbb").dump()}});
    EXPECT_EQ(first.json()["status"], "success");
    EXPECT_EQ(again.json()["status"], "success");
    const auto book = json::parse(read_book());
    // Counts over all dates, since the test does not fix the date under which an appended record
    // is filed. Three appends with one repeat must leave 2.
    std::size_t count = 0;
    for (const auto& [date, list] : book.items()) count += list.size();
    EXPECT_EQ(count, 2u);
}

TEST_F(RecordBook, ReadIncrementalSendsOnlyTheRecordsTheClientLacks) {
    for (const char* id : {"1704412800-aaaaa", "1704412900-bbbbb", "1704413000-ccccc"}) {
        call({{"action", "append"}, {"userid", user.userid}, {"result", record(id).dump()}});
    }
    // `existing_ids` is a JSON list sent as a string, hence the `dump()`; `new_results` comes back
    // the same way and is parsed again below.
    const auto answer = call({{"action", "read_incremental"},
                              {"userid", user.userid},
                              {"existing_ids", json::array({"1704412900-bbbbb"}).dump()}});
    ASSERT_EQ(answer.json()["status"], "success");
    const auto fresh = json::parse(answer.json()["new_results"].get<std::string>());
    // Must stop the test on failure, because the next lines index into the list.
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0]["session_id"], "1704412800-aaaaa");
    EXPECT_EQ(fresh[1]["session_id"], "1704413000-ccccc");

    // A very long list of known ids is read, not refused.
    json known = json::array();
    // These ids run from 1600000000 to 1600199999, so none matches a stored record. With quotes
    // and commas they come to about 3.8 MB.
    for (int i = 0; i < 200000; ++i) known.push_back(std::to_string(1600000000 + i) + "-zzzzz");
    // The one id that is stored comes last. Only if the list is read to its end does the answer
    // drop from 3 records to 2.
    known.push_back("1704412800-aaaaa");
    const auto big =
        call({{"action", "read_incremental"}, {"userid", ""}, {"existing_ids", known.dump()}});
    EXPECT_EQ(json::parse(big.json()["new_results"].get<std::string>()).size(), 2u);
}

TEST_F(RecordBook, RecordsOfAnotherAccountAreRefusedAndChangeNothing) {
    const SignedIn other = sign_up(service.port(), "neighbour");
    const std::string book = R"({"20240105":[)" + record("1704412800-aaaaa").dump() + "]}";
    call({{"action", "save"}, {"allResults", book}});

    // Starts as the caller's own valid record, so the number in place of the openid text is all
    // that can cause the refusal.
    json numbered = record("1704412900-ddddd");
    numbered["openid"] = 7;
    json nameless = record("1704412900-eeeee");
    nameless.erase("openid");
    const std::string theirs = service_test::record("1704412900-bbbbb", other.openid).dump();
    // In the first row an own record stands before the foreign one. The book is refused as a
    // whole, so `1704499200-ccccc` must not be stored either.
    const std::vector<std::pair<const char*, json>> foreign = {
        {"book holding another account's record",
         {{"action", "save"},
          {"allResults",
           R"({"20240106":[)" + record("1704499200-ccccc").dump() + "," + theirs + "]}"}}},
        {"book holding a record named by a number",
         {{"action", "save"}, {"allResults", R"({"20240106":[)" + numbered.dump() + "]}"}}},
        {"append of another account's record", {{"action", "append"}, {"result", theirs}}},
        {"append of a record naming nobody", {{"action", "append"}, {"result", nameless.dump()}}},
    };
    for (const auto& [what, body] : foreign) {
        const auto answer = call(body);
        // Refusals come with HTTP status 200; the outcome is told by the `status` field in the
        // body.
        EXPECT_EQ(answer.status, 200u) << what;
        // The default makes an answer without the field a failed check instead of an exception.
        EXPECT_EQ(answer.json().value("status", ""), "error") << what;
        EXPECT_EQ(answer.json().value("message", ""), "训练记录不属于当前账号") << what;
    }
    EXPECT_EQ(read_book(), book);

    // Books read back from the service may hold records naming nobody: they stay the caller's.
    const std::string older = R"({"20240107":[)" + nameless.dump() + "]}";
    // Appending this same record was refused above. Only a saved book may hold records without an
    // openid, and they are stored as they are, with none added.
    EXPECT_EQ(call({{"action", "save"}, {"allResults", older}}).json()["status"], "success");
    EXPECT_EQ(read_book(), older);
}

TEST_F(RecordBook, BadInputIsRefusedAndChangesNothing) {
    const std::string book = R"({"20240105":[)" + record("1704412800-aaaaa").dump() + "]}";
    call({{"action", "save"}, {"allResults", book}});
    // Every row must leave the saved book untouched. The append without a session id does carry
    // the right openid, so it is not refused for belonging to someone else.
    const std::vector<std::pair<const char*, json>> bad = {
        {"book that is not JSON", {{"action", "save"}, {"allResults", "{not json"}}},
        {"book that is a list", {{"action", "save"}, {"allResults", "[1,2]"}}},
        {"record that is not an object",
         {{"action", "save"}, {"allResults", R"({"20240105":[1]})"}}},
        {"book as a number", {{"action", "save"}, {"allResults", 5}}},
        {"missing book", {{"action", "save"}}},
        {"append without session id",
         {{"action", "append"},
          {"result", json{{"openid", user.openid}, {"stockCode", "000001.SZ"}}.dump()}}},
        {"append of broken JSON", {{"action", "append"}, {"result", "{"}}},
        {"ids that are not a list", {{"action", "read_incremental"}, {"existing_ids", "{}"}}},
        {"unknown action", {{"action", "drop"}}},
        {"SQL in the action", {{"action", "save'; DROP TABLE results; --"}}},
    };
    for (const auto& [what, body] : bad) {
        const auto answer = call(body);
        EXPECT_EQ(answer.status, 200u) << what;
        // Only asks that the answer is no success and carries some message, so the wording for
        // each kind of bad input may change without breaking this test.
        EXPECT_NE(answer.json().value("status", ""), "success") << what;
        EXPECT_FALSE(answer.json().value("message", "").empty()) << what;
    }
    EXPECT_EQ(read_book(), book);
}

TEST_F(RecordBook, TextWithSqlMetacharactersIsStoredLiterally) {
    json sly = record("1704412800-aaaaa");
    // After C++ unescaping the name holds a single quote, a double quote, both LIKE wildcards and
    // a backslash.
    sly["stockName"] = "'); DELETE FROM results; -- \" %_\\";
    // The date key holds a quote as well, so keys must come through as literally as values do.
    const std::string book = R"({"2024'0105":[)" + sly.dump() + "]}";
    call({{"action", "save"}, {"allResults", book}});
    EXPECT_EQ(read_book(), book);
}

TEST_F(RecordBook, SettingsAreTheDefaultsUntilSavedAndThenAsSaved) {
    const auto port = service.port();
    const auto first =
        http_get(port, "/new_setting.php?openid=" + user.openid, user.token_header()).json();
    ASSERT_TRUE(first.value("success", false));
    EXPECT_EQ(first["settings"]["mode"], "竖屏");
    EXPECT_EQ(first["settings"]["initCap"], "100000");
    EXPECT_EQ(first["settings"]["maList"], json::parse("[3,5,20,60]"));
    EXPECT_EQ(first["settings"]["series"][2]["indicator"], "MACD");

    // Keeps to forms that a strict check could wrongly refuse: a blank entry among the moving
    // averages and a capital given as text with decimals.
    json saved = {
        {"openid", user.openid},
        {"mode", "横屏"},
        {"initCap", "500000.00"},
        {"maList", {5, 20, ""}},
        {"macdList", {12, 26, 9}},
        {"volList", {5, 10}},
        {"rsiList", {6, 12, 24}},
        {"kdjList", {9, 3, 3}},
        {"bollList", {20, 2}},
        {"series",
         {{{"indicator", "BOLL"}, {"position", 0}}, {{"indicator", "KDJ"}, {"position", 1}}}}};
    EXPECT_TRUE(post_json(port, "/new_setting.php", saved, user.token_header())
                    .json()
                    .value("success", false));
    const auto read =
        http_get(port, "/new_setting.php?openid=" + user.openid, user.token_header()).json();
    // Compares the whole object, so nothing may be normalised: the blank stays blank, "500000.00"
    // keeps its decimals and the openid is part of what comes back.
    EXPECT_EQ(read["settings"], saved);

    // Each row names one key and the value that replaces it. The capital is refused both as a
    // number and as text with an exponent, though plain digits in text are accepted.
    const std::vector<std::pair<const char*, std::pair<std::string, json>>> bad = {
        {"period above 699", {"maList", {5, 700}}},
        {"unknown orientation", {"mode", "倒立"}},
        {"capital as a number", {"initCap", 100000}},
        {"capital with letters", {"initCap", "1e5"}},
        {"MACD with two periods", {"macdList", {12, 26}}},
        {"unknown indicator", {"series", {{{"indicator", "SAR"}, {"position", 0}}}}},
        {"pane out of range", {"series", {{{"indicator", "MA"}, {"position", 7}}}}},
    };
    for (const auto& [what, change] : bad) {
        // A new copy of the accepted settings for each row, so exactly one key is wrong at a time.
        json body = saved;
        body[change.first] = change.second;
        const auto answer = post_json(port, "/new_setting.php", body, user.token_header());
        EXPECT_EQ(answer.status, 200u) << what;
        // The default is true, so an answer that lacks `success` fails the check too.
        EXPECT_FALSE(answer.json().value("success", true)) << what;
    }
    // A missing list is refused and not filled in from the defaults or from what was saved before.
    json missing = saved;
    missing.erase("bollList");
    EXPECT_FALSE(post_json(port, "/new_setting.php", missing, user.token_header())
                     .json()
                     .value("success", true));
    // After all the refusals the settings must still be the accepted ones, so no bad request was
    // stored even in part.
    EXPECT_EQ(http_get(port, "/new_setting.php?openid=" + user.openid, user.token_header())
                  .json()["settings"],
              saved);
}

}  // namespace
}  // namespace service_test
