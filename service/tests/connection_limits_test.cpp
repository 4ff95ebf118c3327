// The service under a crowd of idle connections at a low open-file limit, and the rules that
// keep it serving: which connection makes room, how failing accepts are paced.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <boost/asio/ip/tcp.hpp>
#include <fstream>
#include <optional>
#include <sstream>

#include "http_client.h"
#include "server/accept_failures.h"
#include "server/connection_table.h"
#include "service_process.h"

namespace service_test {
namespace {

using namespace std::chrono_literals;

struct Table {
    server::ConnectionTable table;
    std::vector<std::string> closed;

    Table(std::size_t per_address, std::size_t total) : table(per_address, total) {}
    std::optional<server::ConnectionTable::Id> admit(const std::string& address,
                                                     const std::string& name) {
        return table.admit(address, [this, name] { closed.push_back(name); });
    }
};

TEST(ConnectionTable, APeerAtItsCapLosesItsLongestWaitingConnectionOnly) {
    Table t(2, 10);
    const auto a1 = t.admit("10.0.0.1", "a1");
    t.admit("10.0.0.2", "b1");
    const auto a2 = t.admit("10.0.0.1", "a2");
    ASSERT_TRUE(a1 && a2);
    t.table.working(*a1);
    t.table.waiting(*a1);  // a1 answered a request and waits again: now a2 has waited longest
    EXPECT_TRUE(t.admit("10.0.0.1", "a3"));
    EXPECT_EQ(t.closed, std::vector<std::string>{"a2"});
}

TEST(ConnectionTable, BusyConnectionsStayAndAFullTableClosesTheLongestWaitingOfAnyPeer) {
    Table t(2, 3);
    t.table.working(*t.admit("10.0.0.1", "a1"));
    t.table.working(*t.admit("10.0.0.1", "a2"));
    EXPECT_FALSE(t.admit("10.0.0.1", "a3")) << "every connection of the peer is busy";
    t.admit("10.0.0.2", "b1");
    const auto c1 = t.admit("10.0.0.3", "c1");
    ASSERT_TRUE(c1);
    EXPECT_EQ(t.closed, std::vector<std::string>{"b1"});
    EXPECT_EQ(t.table.size(), 4u) << "b1 counts until it has closed";
    t.table.working(*c1);
    EXPECT_FALSE(t.admit("10.0.0.4", "d1")) << "b1 is not chosen twice";
}

TEST(ConnectionTable, CapacityKeepsAReserveForTheDatabaseAndTheLog) {
    EXPECT_EQ(server::connection_capacity(1024), 896u);
    EXPECT_EQ(server::connection_capacity(128), 96u);
    EXPECT_EQ(server::connection_capacity(4), 8u);
}

TEST(AcceptFailures, WaitLongerEachTimeAndReportOncePerInterval) {
    server::AcceptFailures failures;
    const auto t0 = server::AcceptFailures::Clock::time_point{} + 1h;
    const std::tuple<std::chrono::milliseconds, std::chrono::milliseconds,
                     std::optional<std::size_t>>
        cases[] = {{0ms, 50ms, 1},      {50ms, 100ms, {}},   {150ms, 200ms, {}},
                   {350ms, 400ms, {}},  {750ms, 500ms, {}},  {1250ms, 500ms, {}},
                   {10000ms, 500ms, 6}, {10500ms, 500ms, {}}};
    for (const auto& [at, wait, report] : cases) {
        const auto step = failures.failed(t0 + at);
        EXPECT_EQ(step.wait, wait) << at.count();
        EXPECT_EQ(step.report, report) << at.count();
    }
    failures.succeeded();
    EXPECT_EQ(failures.failed(t0 + 11s).wait, 50ms) << "a success starts over";
}

// The open-file limit lowered while it lives; a process started meanwhile keeps it.
class LowDescriptorLimit {
  public:
    explicit LowDescriptorLimit(rlim_t limit) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        low.rlim_cur = limit;
        setrlimit(RLIMIT_NOFILE, &low);
    }
    ~LowDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }

  private:
    rlimit saved_{};
};

std::size_t count_lines_with(const std::filesystem::path& log, std::string_view text) {
    std::ifstream in(log);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
    return count;
}

TEST(ConnectionLimits, IdleConnectionsBeyondTheDescriptorLimitLeaveTheServiceServing) {
    TempDir dir;
    std::optional<ServiceProcess> service;
    {
        LowDescriptorLimit low(128);
        service.emplace(dir.path() / "service.db");
    }
    namespace net = boost::asio;
    net::io_context io;
    std::vector<net::ip::tcp::socket> idle;
    for (int i = 0; i < 300; ++i) {
        idle.emplace_back(io);
        idle.back().connect({net::ip::make_address_v4("127.0.0.1"), service->port()});
    }
    for (int probe = 0; probe < 5; ++probe)
        EXPECT_EQ(http_get(service->port(), "/no-such-call").status, 404u) << probe;
    EXPECT_EQ(service->stop(), 0);
    EXPECT_LE(count_lines_with(service->log_path(), "accept_failed"), 1u);
}

}  // namespace
}  // namespace service_test
