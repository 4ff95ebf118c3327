// The service under a crowd of idle connections at a low open-file limit, and how many
// connections it keeps for a given limit.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <boost/asio/ip/tcp.hpp>
#include <fstream>
#include <optional>
#include <sstream>

#include "http_client.h"
#include "server/server.h"
#include "service_process.h"

namespace service_test {
namespace {

using namespace std::chrono_literals;

TEST(ConnectionCapacity, KeepsAReserveForTheDatabaseAndTheLog) {
    EXPECT_EQ(server::connection_capacity(1024), 896u);
    EXPECT_EQ(server::connection_capacity(128), 96u);
    EXPECT_EQ(server::connection_capacity(4), 8u);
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
