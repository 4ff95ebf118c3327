// Where the service's own settings come from: defaults, config file, environment, flags.
#include <gtest/gtest.h>

#include <map>

#include "app/settings.h"

namespace service_test {
namespace {

// Two maps take the place of the environment and the disk, so the tests do not depend on the
// machine they run on. Each test fills in just the variables and files it is about.
struct Sources {
    std::map<std::string, std::string> env;
    std::map<std::string, std::string> files;

    // Both lookups borrow this object for the length of the call, so a temporary Sources works
    // too: it lives until the full expression ends.
    core::Result<app::ServiceSettings> load(const std::vector<std::string>& args) const {
        return app::load_settings(
            args,
            [this](const std::string& name) -> std::optional<std::string> {
                const auto it = env.find(name);
                // A name that is not in the map gives no value at all, which is different from a
                // variable set to empty text.
                return it == env.end() ? std::nullopt : std::optional(it->second);
            },
            [this](const std::filesystem::path& path) -> std::optional<std::string> {
                const auto it = files.find(path.string());
                return it == files.end() ? std::nullopt : std::optional(it->second);
            });
    }
};

TEST(ServiceSettings, DefaultsFollowTheUsersDataFolder) {
    // HOME is the only thing set and there are no files, so a missing config file must not be an
    // error.
    const auto settings = Sources{{{"HOME", "/home/u"}}, {}}.load({});
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_EQ(settings->listen_host, "127.0.0.1");
    EXPECT_EQ(settings->listen_port, 8780);
    EXPECT_EQ(settings->database, "/home/u/.local/share/chengyue/service.db");
    EXPECT_TRUE(settings->demo);
    // XDG_DATA_HOME takes the place of the whole .local/share folder under HOME, and the program's
    // own folder follows directly below it.
    const auto xdg = Sources{{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}}, {}}.load({});
    EXPECT_EQ(xdg->database, "/data/chengyue/service.db");
    EXPECT_EQ(xdg->strategy_file, "/data/chengyue/strategy.json");
    // HOME is not set here, and the strategy file still comes through exactly as named.
    const auto named = Sources{{{"CHENGYUE_STRATEGY_FILE", "/etc/strategy.json"}}, {}}.load({});
    EXPECT_EQ(named->strategy_file, "/etc/strategy.json");
}

TEST(ServiceSettings, FlagsBeatTheEnvironmentWhichBeatsTheConfigFile) {
    // The listening port is set in all three places, as 9000 in the file, 9001 in the environment
    // and 9002 by flag, so 9002 wins. The thread count has no flag here, so the environment's 3
    // beats the file's 1. Demo is set in the file alone, whose "off" beats the default of true.
    Sources sources;
    sources.env = {
        {"HOME", "/home/u"}, {"CHENGYUE_THREADS", "3"}, {"CHENGYUE_LISTEN", "127.0.0.1:9001"}};
    sources.files = {{"/home/u/.config/chengyue/service.conf",
                      "# comment\nlisten = 127.0.0.1:9000\nthreads = 1\ndemo = off\n"
                      "client-origin = https://a.example, https://b.example\n"}};
    const auto settings =
        sources.load({"--listen", "127.0.0.1:9002", "--client-origin=https://c.example"});
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_EQ(settings->listen_port, 9002);
    EXPECT_EQ(settings->threads, 3);
    EXPECT_FALSE(settings->demo);
    // Client origins add up instead of replacing each other: two from the comma-separated line in
    // the file, then the one from the flag. That flag also shows the form with an equals sign.
    EXPECT_EQ(
        settings->client_origins,
        (std::vector<std::string>{"https://a.example", "https://b.example", "https://c.example"}));
}

TEST(ServiceSettings, BadValuesAreRefusedWithTheirName) {
    const Sources sources{{{"HOME", "/home/u"}}, {}};
    // In turn: an address without a port, zero threads, a date with dashes, an idle time that is
    // too short, an unknown flag, a flag without its value, an import without paths, and an
    // unknown word. The first list spells out its type because nested braces alone give the loop
    // nothing to deduce it from.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--listen", "nowhere"},
                                                 {"--threads", "0"},
                                                 {"--demo-from", "2006-01-04"},
                                                 {"--socket-idle", "1"},
                                                 {"--bogus", "1"},
                                                 {"--database"},
                                                 {"import"},
                                                 {"stray"}}) {
        const auto settings = sources.load(args);
        EXPECT_FALSE(settings) << args[0];
    }
    // CHENGYUE_CONFIG points to the file to read in place of the one under HOME. Its single line
    // has a name but no equals sign, and the error must say which line that is.
    const Sources broken_file{{{"HOME", "/h"}, {"CHENGYUE_CONFIG", "/etc/x.conf"}},
                              {{"/etc/x.conf", "listen\n"}}};
    const auto settings = broken_file.load({});
    ASSERT_FALSE(settings);
    EXPECT_NE(settings.error().find("line 1"), std::string::npos);
}

TEST(ServiceSettings, ImportTakesFilesAndFolders) {
    // The flag may stand between the command and its paths. It takes the next word as its value,
    // and the remaining words become the import paths in the order given.
    const auto settings =
        Sources{{{"HOME", "/h"}}, {}}.load({"import", "--database", "/tmp/x.db", "a.csv", "dir"});
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_EQ(settings->command, "import");
    EXPECT_EQ(settings->database, "/tmp/x.db");
    EXPECT_EQ(settings->import_paths, (std::vector<std::filesystem::path>{"a.csv", "dir"}));
}

}  // namespace
}  // namespace service_test
