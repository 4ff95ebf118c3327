// Which connection makes room for a newcomer, and how the accept loop paces its failures.
#include <gtest/gtest.h>

#include <vector>

#include "accept_failures.h"
#include "connection_table.h"

namespace netlimits {
namespace {

// Records which connections were asked to close, in order. The callbacks only note the name and
// remove nothing, so a chosen connection stays in the table until a test removes it. They hold
// `this`, so a Table must stay where it was built.
struct Table {
    ConnectionTable table;
    std::vector<std::string> closed;

    Table(std::size_t per_address, std::size_t total) : table(per_address, total) {}
    std::optional<ConnectionTable::Id> admit(const std::string& address, const std::string& name) {
        return table.admit(address, [this, name] { closed.push_back(name); });
    }
};

// Wait numbers run a1 = 0, b1 = 1, a2 = 2, then a1 = 3 when it waits again. b1 has the smallest
// number left, but the cap search looks at the newcomer's address only and finds a2.
TEST(ConnectionTable, APeerAtItsCapLosesItsLongestWaitingConnection) {
    Table t(2, 10);
    const auto a1 = t.admit("10.0.0.1", "a1");
    t.admit("10.0.0.2", "b1");
    const auto a2 = t.admit("10.0.0.1", "a2");
    ASSERT_TRUE(a1 && a2);
    t.table.working(*a1);
    t.table.waiting(*a1);  // a1 answered a request and waits again: now a2 has waited longest
    EXPECT_TRUE(t.admit("10.0.0.1", "a3"));
    EXPECT_EQ(t.closed, std::vector<std::string>{"a2"}) << "another peer's connection is untouched";
}

TEST(ConnectionTable, BusyConnectionsAreNeverClosedAndTheNewcomerIsRefused) {
    Table t(2, 10);
    t.table.working(*t.admit("10.0.0.1", "a1"));
    t.table.working(*t.admit("10.0.0.1", "a2"));
    EXPECT_FALSE(t.admit("10.0.0.1", "a3"));
    EXPECT_TRUE(t.admit("10.0.0.2", "b1")) << "another peer still gets in";
    EXPECT_TRUE(t.closed.empty());
    EXPECT_EQ(t.table.size(), 3u);
}

// With a1 working, b1 (1) and c1 (2) still wait, so the smaller number goes.
TEST(ConnectionTable, AFullTableClosesTheLongestWaitingOfAnyPeer) {
    Table t(10, 3);
    const auto a1 = t.admit("10.0.0.1", "a1");
    t.admit("10.0.0.2", "b1");
    t.admit("10.0.0.3", "c1");
    t.table.working(*a1);
    EXPECT_TRUE(t.admit("10.0.0.4", "d1"));
    EXPECT_EQ(t.closed, std::vector<std::string>{"b1"});
}

// Admitting a3 finds two entries against a cap of 1, but a1 has already lost its wait number, so
// a2 is chosen.
TEST(ConnectionTable, AClosingConnectionCountsUntilRemovedButIsNeverChosenTwice) {
    Table t(1, 10);
    const auto a1 = t.admit("10.0.0.1", "a1");
    const auto a2 = t.admit("10.0.0.1", "a2");
    const auto a3 = t.admit("10.0.0.1", "a3");
    ASSERT_TRUE(a1 && a2 && a3);
    EXPECT_EQ(t.closed, (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(t.table.size(), 3u);
    t.table.remove(*a1);
    t.table.remove(*a2);
    EXPECT_EQ(t.table.size(), 1u);
}

TEST(AcceptFailures, WaitLongerEachTimeAndReportOncePerInterval) {
    using namespace std::chrono_literals;
    AcceptFailures failures;
    const auto t0 = AcceptFailures::Clock::time_point{} + 1h;
    struct Case {
        std::chrono::milliseconds at;
        std::chrono::milliseconds wait;
        std::optional<std::size_t> report;
    };
    // A report counts the failures since the last one, this one included.
    const Case cases[] = {
        {0ms, 50ms, 1},     {50ms, 100ms, {}},   {150ms, 200ms, {}},  {350ms, 400ms, {}},
        {750ms, 500ms, {}}, {1250ms, 500ms, {}}, {10000ms, 500ms, 6}, {10500ms, 500ms, {}},
    };
    // The seventh case falls exactly 10 s after the first report, which is enough. It reports 6:
    // the five silent failures at 50 to 1250 ms and itself.
    for (const auto& c : cases) {
        const auto step = failures.failed(t0 + c.at);
        EXPECT_EQ(step.wait, c.wait) << c.at.count();
        EXPECT_EQ(step.report, c.report) << c.at.count();
    }
    failures.succeeded();
    EXPECT_EQ(failures.failed(t0 + 11s).wait, 50ms) << "a success starts over";
}

}  // namespace
}  // namespace netlimits
