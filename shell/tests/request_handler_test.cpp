// Answers to single requests: asset lookup, guards, and the bridge endpoints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "fake_dialogs.h"
#include "request_handler.h"
#include "test_tree.h"

namespace shell {
namespace {

using testing::FakeDialogs;
using testing::TempFolder;

// Serves both as the default Host of a request and as the host the shell expects, so a plain ask()
// passes the host guard.
constexpr std::string_view kHost = "127.0.0.1:18888";
constexpr std::string_view kToken = "0123456789abcdef";

// One request context with recorders behind it. The context points at this object's slot and its
// lambda captures this, so a Bridge must not be copied or moved. The slot starts empty, and a test
// that expects a dialog has to fill it first.
struct Bridge {
    FakeDialogs dialogs;
    WriteOnceSlot<SaveDialogHost> slot;
    std::vector<std::string> opened;
    BridgeContext context{std::string(kToken), [this](const std::string& u) { opened.push_back(u); }, &slot};

    // The defaults describe a POST that passes the guards, so a test names just the part it
    // changes. The parameter order differs from the order of the fields in Request.
    Answer ask(std::string_view target, std::string_view body = {}, std::string_view token = kToken,
               std::string_view host = kHost, std::string_view method = "POST") {
        return answer_request({target, host, token, body, method}, testing::test_tree(), context, kHost);
    }
};

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty text.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AssetAnswers, FollowTheLookupRules) {
    Bridge bridge;
    struct Case {
        std::string_view target;
        unsigned status;
        std::string_view body;
        std::string_view type;
    };
    // The lookup skips empty segments, so doubled slashes still find a file, but it compares names
    // by case and does not decode "%2E". "/webapp" gives the index while "/webapp/" is a 404,
    // because removing the prefix leaves an empty path.
    const Case cases[] = {
        {"/webapp/static/js/index.927362e0.js", 200, testing::kScript, "application/javascript; charset=utf-8"},
        {"/static/img/home.png", 200, testing::kPng, "image/png"},
        {"/webapp/static/img/home.png", 200, testing::kPng, "image/png"},
        {"/", 200, testing::kIndex, "text/html; charset=utf-8"},
        {"/?x=1", 200, testing::kIndex, "text/html; charset=utf-8"},
        {"/webapp?code=1&state=2", 200, testing::kIndex, "text/html; charset=utf-8"},
        {"/index.html?a", 200, testing::kIndex, "text/html; charset=utf-8"},
        {"/webapp/index.html", 200, testing::kIndex, "text/html; charset=utf-8"},
        {"/static/icons/README.md", 200, testing::kReadme, "application/octet-stream"},
        {"/static//img///home.png", 200, testing::kPng, "image/png"},
        {"/webapp/", 404, "", ""},
        {"/webapp/static", 404, "", ""},
        {"/static/img/", 404, "", ""},
        {"/static/../index.html", 404, "", ""},
        {"/static/img/HOME.PNG", 404, "", ""},
        {"/static/img/home%2Epng", 404, "", ""},
        {"/nothing.js", 404, "", ""},
    };
    for (const auto& c : cases) {
        const Answer a = bridge.ask(c.target);
        EXPECT_EQ(a.status, c.status) << c.target;
        EXPECT_EQ(a.body, c.body) << c.target;
        EXPECT_EQ(a.content_type, c.type) << c.target;
        // The no-store mark goes with served files; a 404 does not carry it.
        EXPECT_EQ(a.no_store, c.status == 200) << c.target;
    }
}

TEST(Guards, AnotherHostIsRefusedAndBridgeCallsNeedTheToken) {
    Bridge bridge;
    // With a filled slot and a ready answer, a call that slipped past the guards would be
    // recorded. An empty slot would give "cancel" anyway and hide the difference.
    bridge.slot.fill(&bridge.dialogs);
    bridge.dialogs.answer = "/tmp/never";
    // The token is valid here, so the host alone causes the 403. Another name for the same machine
    // or a neighbouring port is refused too.
    for (std::string_view host : {"evil.example:18888", "localhost:18888", "127.0.0.1:18889", ""}) {
        EXPECT_EQ(bridge.ask("/index.html", {}, kToken, host).status, 403u) << host;
    }
    // The open endpoint answers "ok" even when it refuses, so the proof is the empty opened list
    // further down.
    EXPECT_EQ(bridge.ask("/__open?url=https%3A%2F%2Fa.cn", {}, "").body, "ok");
    // This token has the right length and differs in its last character, so comparing just a
    // prefix would let it through.
    EXPECT_EQ(bridge.ask("/__open?url=https%3A%2F%2Fa.cn", {}, "0123456789abcdeX").body, "ok");
    EXPECT_EQ(bridge.ask("/__save?name=a.pdf", "bytes", "").body, "cancel");
    EXPECT_EQ(bridge.ask("/__save?name=a.pdf", "bytes", kToken, kHost, "GET").body, "cancel");
    EXPECT_EQ(bridge.ask("/__save?name=a.pdf", "bytes", kToken, kHost, "PUT").body, "cancel");
    EXPECT_TRUE(bridge.opened.empty());
    EXPECT_TRUE(bridge.dialogs.asked.empty());
}

TEST(Guards, OnlyATrustedPostedSaveHasItsBodyRead) {
    Bridge bridge;
    struct Case {
        std::string_view method, target, host, token;
        bool read;
    };
    // The first row is the accepted request, and each later row changes one part of it: token,
    // host, method or target. A failure therefore points at a single guard.
    const Case cases[] = {
        {"POST", "/__save?name=a.pdf", kHost, kToken, true},
        {"POST", "/__save?name=a.pdf", kHost, "", false},
        {"POST", "/__save?name=a.pdf", kHost, "0123456789abcdeX", false},
        {"POST", "/__save?name=a.pdf", "localhost:18888", kToken, false},
        {"GET", "/__save?name=a.pdf", kHost, kToken, false},
        {"POST", "/__open?url=x", kHost, kToken, false},
        {"POST", "/index.html", kHost, kToken, false},
    };
    for (const auto& c : cases) {
        // The body is left empty because the decision has to come from the head, before any body
        // byte is read.
        const Request head{c.target, c.host, c.token, {}, c.method};
        EXPECT_EQ(wants_body(head, bridge.context, kHost), c.read)
            << c.method << " " << c.target << " host=" << c.host << " token=" << c.token;
    }
}

TEST(OpenEndpoint, OpensOnlyHttpAddressesAndAlwaysAnswersOk) {
    // The scheme is compared by case, so "HTTPS" is refused. A leading %FF decodes to a
    // replacement character, and the text no longer starts with a scheme. Parameters are split
    // before decoding, which is why "%26" stays inside the address.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/__open?url=https%3A%2F%2Fr.cn%2Fa%3Fb%3D1%26c%3D2", "https://r.cn/a?b=1&c=2"},
        {"/__open?x=1&url=http://r.cn/p", "http://r.cn/p"},
        {"/__open?url=HTTPS%3A%2F%2Fr.cn", ""},
        {"/__open?url=file%3A%2F%2F%2Fetc%2Fpasswd", ""},
        {"/__open?url=javascript:alert(1)", ""},
        {"/__open", ""},
        {"/__open?url=%FFhttps://r.cn", ""},
        {"/__open?url=https://r.cn/a%0D%0AX:1", ""},  // control characters
        {"/__open?url=https://r.cn/%00", ""},
        {"/__open?url=https://r.cn/%7F", ""},
        {"/__open?url=https://r.cn/%C2%85", ""},
        {"/__open?url=https://r.cn/%E2%80%AEfdp.exe", ""},  // U+202E
        {"/__open?url=https://r.cn/%E2%80%8B", ""},          // zero-width space
        {"/__open?url=https://r.cn/%E6%8A%A5+a", "https://r.cn/报 a"},
    };
    for (const auto& [target, opened] : cases) {
        // A new Bridge for each case keeps addresses opened earlier out of the count.
        Bridge bridge;
        const Answer a = bridge.ask(target);
        EXPECT_EQ(a.status, 200u);
        EXPECT_EQ(a.body, "ok");
        EXPECT_EQ(a.content_type, "text/plain; charset=utf-8");
        // An empty expected address means that nothing may be opened, although the answer is still
        // "ok".
        if (opened.empty()) {
            EXPECT_TRUE(bridge.opened.empty()) << target;
        } else {
            ASSERT_EQ(bridge.opened.size(), 1u) << target;
            EXPECT_EQ(bridge.opened[0], opened);
        }
    }
}

TEST(SaveEndpoint, SuggestsACleanNameWithAFilter) {
    struct Case {
        std::string_view target;
        std::string_view name;
        std::string_view filter;
    };
    // The first name decodes to "../../a:b.pdf". Replacing the separators and the colon gives
    // ".._.._a_b.pdf", and trimming the leading dots leaves "_.._a_b.pdf".
    const Case cases[] = {
        {"/__save?name=..%2F..%2Fa%3Ab.pdf", "_.._a_b.pdf", "PDF 文件"},
        {"/__save?name=", "download", ""},
        {"/__save", "download", ""},
        {"/__save?name=data.verylongext", "data.verylongext", ""},
        {"/__save?name=%E6%8A%A5%E5%91%8A.PDF", "报告.PDF", "PDF 文件"},
    };
    for (const auto& c : cases) {
        Bridge bridge;
        bridge.slot.fill(&bridge.dialogs);
        // No answer is set, so the fake dialog records the request and then reports a dismissal.
        // The body must not be empty, or no dialog would be shown.
        EXPECT_EQ(bridge.ask(c.target, "%PDF").body, "cancel");  // dismissed
        ASSERT_EQ(bridge.dialogs.asked.size(), 1u);
        const auto& asked = bridge.dialogs.asked[0];
        EXPECT_EQ(asked.title, "另存为");
        EXPECT_EQ(asked.file_name, c.name);
        EXPECT_EQ(asked.start_folder, std::filesystem::path("/home/u/Downloads"));
        // A missing filter is compared as an empty label.
        EXPECT_EQ(asked.filter ? asked.filter->label : "", c.filter) << c.target;
    }
}

TEST(SaveEndpoint, WritesTheWholeBodyOrAnswersCancel) {
    TempFolder folder;
    Bridge bridge;
    // Before the window exists there is no application to ask.
    EXPECT_EQ(bridge.ask("/__save?name=a.pdf", "x").body, "cancel");

    // The context holds a pointer to the slot, so filling it now takes effect without building a
    // new context.
    bridge.slot.fill(&bridge.dialogs);
    EXPECT_EQ(bridge.ask("/__save?name=a.pdf", "").body, "cancel");
    EXPECT_TRUE(bridge.dialogs.asked.empty()) << "an empty body shows no dialog";

    const std::string body(300'000, '\x7f');
    bridge.dialogs.answer = folder.path / "report.pdf";
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the save starts.
    std::ofstream(*bridge.dialogs.answer) << "older and longer content that must disappear entirely";
    EXPECT_EQ(bridge.ask("/__save?name=a.pdf", body).body, "ok");
    EXPECT_EQ(read_file(*bridge.dialogs.answer), body);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1)
        << "no temporary file is left behind";

    // The parent folder does not exist, so the write fails after the dialog has given a path. The
    // page gets the same "cancel" as for a dismissal.
    bridge.dialogs.answer = folder.path / "missing-folder" / "x.pdf";
    EXPECT_EQ(bridge.ask("/__save?name=a.pdf", body).body, "cancel");
    EXPECT_FALSE(std::filesystem::exists(*bridge.dialogs.answer));
}

}  // namespace
}  // namespace shell
