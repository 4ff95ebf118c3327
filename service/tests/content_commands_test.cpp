// The operator's notice and feedback commands, and the notices as the client reads them.
#include <gtest/gtest.h>

#include "http_client.h"
#include "service_process.h"

namespace service_test {
namespace {

using nlohmann::json;

// Commands and the service work on the same database file, which is how a notice added by a
// command becomes visible to a client.
class ContentCommands : public ::testing::Test {
  protected:
    TempDir dir;
    std::string database = (dir.path() / "service.db").string();

    // Adds the database option to each command and returns its exit status. Callers that do not
    // need the output can omit the pointer, and it goes to a local string.
    int run(std::vector<std::string> args, std::string* output = nullptr) {
        args.insert(args.end(), {"--database", database});
        std::string ignored;
        return run_service_command(args, output ? output : &ignored);
    }
    // Reads one JSON object per output line. Splitting at line ends is sound even for notices with
    // several lines, because JSON writes a line break inside a string as an escape.
    std::vector<json> listed() {
        std::string output;
        EXPECT_EQ(run({"notice", "list"}, &output), 0) << output;
        std::vector<json> rows;
        std::size_t start = 0;
        for (auto end = output.find('\n'); end != std::string::npos;
             start = end + 1, end = output.find('\n', start)) {
            rows.push_back(json::parse(output.substr(start, end - start)));
        }
        return rows;
    }
};

TEST_F(ContentCommands, AddedNoticesReachTheClientOldestFirstAndRemovedOnesLeave) {
    ASSERT_EQ(
        run({"notice", "add", "--important", "停机维护", "今晚维护", "22:00 至 23:00 停机。"}), 0);
    ASSERT_EQ(run({"notice", "add", "新功能", "意见反馈上线", "第一行\n第二行 <b>加粗</b>"}), 0);
    auto rows = listed();
    // The list may hold other notices too, so the two added here are taken from its end.
    ASSERT_GE(rows.size(), 2u);
    const auto maintenance = rows[rows.size() - 2];
    EXPECT_EQ(maintenance["title"], "停机维护");
    EXPECT_EQ(maintenance["important"], true);
    EXPECT_EQ(rows.back()["content"], "第一行\n第二行 <b>加粗</b>");

    ServiceProcess service(database);
    const auto sent = http_get(service.port(), "/news/get_notifications.php").json();
    ASSERT_EQ(sent.size(), rows.size());
    for (std::size_t i = 1; i < sent.size(); ++i) {
        // Equal times are allowed, since two notices can be added within the same moment.
        EXPECT_LE(sent[i - 1]["created_at"].get<std::string>(),
                  sent[i]["created_at"].get<std::string>());
    }
    EXPECT_EQ(sent.back()["title"], "新功能");
    service.stop();

    ASSERT_EQ(run({"notice", "remove", std::to_string(maintenance["id"].get<long long>())}), 0);
    for (const auto& row : listed()) EXPECT_NE(row["title"], "停机维护");
}

TEST_F(ContentCommands, BadCommandsChangeNothing) {
    const auto before = listed();
    // Covers missing and empty fields, a title of 65 characters, control characters in title and
    // body, ids that are malformed or unknown, and unknown verbs. A line break in the body is not
    // among them: the test above adds one successfully.
    const std::vector<std::string> cases[] = {
        {"notice", "add", "只有标题"},
        {"notice", "add", "", "摘要", "正文"},
        {"notice", "add", std::string(65, 'x'), "摘要", "正文"},
        {"notice", "add", "标题\x1b[31m", "摘要", "正文"},
        {"notice", "add", "标题", "摘要", "正文\x07"},
        {"notice", "remove", "abc"},
        {"notice", "remove", "999999"},
        {"notice", "publish"},
        {"feedback", "delete"},
    };
    for (const auto& args : cases) EXPECT_NE(run(args), 0) << args[1] << " " << args.back();
    // Comparing the whole list also catches a command that reports failure after it has already
    // written something.
    EXPECT_EQ(listed(), before);
}

}  // namespace
}  // namespace service_test
