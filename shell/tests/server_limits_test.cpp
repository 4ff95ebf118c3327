// The server against clients that idle, trickle, crowd in or outlast the descriptor table.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "fake_dialogs.h"
#include "server_fixture.h"

namespace shell {
namespace {

namespace net = boost::asio;
namespace http = boost::beast::http;
using namespace std::chrono_literals;
using testing::kToken;
using testing::Server;
using tcp = net::ip::tcp;
using Client = Server::Client;

// Blocks until the server closes the connection; true when it did.
bool closed_by_server(tcp::socket& socket) {
    // Bytes that arrive before the close are thrown away, so a caller that wants the answer must
    // read it first. Both an orderly end and a reset count as a close; another error gives false.
    char byte;
    boost::system::error_code ec;
    while (!ec) socket.read_some(net::buffer(&byte, 1), ec);
    return ec == net::error::eof || ec == net::error::connection_reset;
}

std::string head(std::uint16_t port, std::string_view method, std::string_view target,
                 std::string_view extra) {
    return std::string(method) + " " + std::string(target) +
           " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + std::string(extra) +
           "\r\n";
}

TEST(ConnectionCapacity, LeavesHalfTheDescriptorsToTheWindow) {
    EXPECT_EQ(connection_capacity(1024), 512u);
    // Half of 10 would be 5, but a very small limit is still expected to give 8 connections.
    EXPECT_EQ(connection_capacity(10), 8u);
}

TEST_F(Server, IdleAndStalledConnectionsAreClosed) {
    ServerLimits limits;
    limits.head_timeout = 300ms;
    limits.transfer_timeout = 300ms;
    start(nullptr, limits);
    const std::string token = std::string(kBridgeTokenHeader) + ": " + kToken + "\r\n";
    // The three clients stop at different stages: before any byte, inside the head, and after a
    // complete head that promises 100 body bytes of which 4 are sent.
    const std::pair<std::string_view, std::string> cases[] = {
        {"idle from the start", ""},
        {"half a head", "GET /index.html HTTP/1.1\r\nHo"},
        {"half a save body",
         head(port(), "POST", "/__save?name=a.bin", token + "Content-Length: 100\r\n") + "0123"},
    };
    for (const auto& [name, sent] : cases) {
        Client client(port());
        net::write(client.stream.socket(), net::buffer(sent));
        EXPECT_TRUE(closed_by_server(client.stream.socket())) << name;
    }
    // get() asks for keep-alive and reads the whole answer, so what remains to wait for is the
    // close of an idle connection.
    Client kept(port());
    EXPECT_EQ(kept.get(port(), "/index.html").result_int(), 200);
    EXPECT_TRUE(closed_by_server(kept.stream.socket())) << "idle after an answer";
}

TEST_F(Server, AHeadSentByteByByteMustStillArriveInTime) {
    ServerLimits limits;
    // Bytes come 25 ms apart, far closer than this limit, so the time has to be counted for the
    // head as a whole and not from the last byte.
    limits.head_timeout = 500ms;
    start(nullptr, limits);
    Client client(port());
    std::atomic<bool> done = false;
    std::thread trickle([&] {
        const std::string line = "GET / HTTP/1.1\r\nX-Slow: ";
        net::write(client.stream.socket(), net::buffer(line));
        boost::system::error_code ec;
        // Ends after 400 bytes, about 10 s, even if the server never closes.
        for (int i = 0; i < 400 && !done && !ec; ++i) {
            // The error code matters here: once the server has closed, a throwing write would
            // escape the thread and end the process.
            net::write(client.stream.socket(), net::buffer("a", 1), ec);
            std::this_thread::sleep_for(25ms);
        }
    });
    EXPECT_TRUE(closed_by_server(client.stream.socket()));
    done = true;
    trickle.join();
}

TEST_F(Server, UntrustedSaveBodiesAreNeverRead) {
    testing::FakeDialogs dialogs;
    dialogs.answer = "/tmp/should-not-be-written";
    start(&dialogs);
    // Announces 100 MB that the client never sends, so a server that waited for the body could not
    // answer.
    const std::string length = "Content-Length: 100000000\r\n";
    const std::string token = std::string(kBridgeTokenHeader) + ": " + kToken + "\r\n";
    struct Case {
        std::string_view name;
        std::string request;
        unsigned status;
    };
    // Each case breaks one condition and keeps the others where it can. The wrong token has the
    // right length and differs in its last character only; the foreign Host is written by hand
    // because head() fills in the real port. That one gets 403, while the others get 200 with the
    // body "cancel", as if the user had closed the dialog.
    const Case cases[] = {
        {"no token", head(port(), "POST", "/__save?name=a.bin", length), 200},
        {"wrong token",
         head(port(), "POST", "/__save?name=a.bin",
              std::string(kBridgeTokenHeader) + ": feedfacefeedfacX\r\n" + length),
         200},
        {"another host",
         "POST /__save?name=a.bin HTTP/1.1\r\nHost: 127.0.0.1:1\r\n" + token + length + "\r\n",
         403},
        {"not a POST", head(port(), "PUT", "/__save?name=a.bin", token + length), 200},
    };
    for (const auto& c : cases) {
        Client client(port());
        net::write(client.stream.socket(), net::buffer(c.request));
        const auto res = client.read();  // answered although not one body byte was sent
        EXPECT_EQ(res.result_int(), c.status) << c.name;
        if (c.status == 200) EXPECT_EQ(res.body(), "cancel") << c.name;
        // The announced body is still outstanding, so the connection cannot be reused: its bytes
        // would be taken for the next request.
        EXPECT_FALSE(res.keep_alive()) << c.name;
    }
    EXPECT_TRUE(dialogs.asked.empty());
}

// An idle connection from 127.0.0.1 or 127.0.0.2, made before the test goes on.
struct IdleConnection {
    net::io_context io;
    tcp::socket socket{io};
    IdleConnection(std::string_view from, std::uint16_t port) {
        socket.open(tcp::v4());
        socket.bind({net::ip::make_address_v4(from), 0});
        socket.connect({net::ip::make_address_v4("127.0.0.1"), port});
    }
};

TEST_F(Server, APeerAtItsCapLosesItsLongestIdleConnection) {
    ServerLimits limits;
    limits.connections_per_address = 2;
    start(nullptr, limits);
    // The order of these three is the test: `other` is the oldest of all but has its own address,
    // and `first` is the older of the two that fill the cap for 127.0.0.1. The newcomer is the
    // third there, so `first` must go and `other` must stay.
    IdleConnection other("127.0.0.2", port());
    IdleConnection first("127.0.0.1", port());
    IdleConnection second("127.0.0.1", port());

    Client newcomer(port());
    EXPECT_EQ(newcomer.get(port(), "/index.html").result_int(), 200);
    EXPECT_TRUE(closed_by_server(first.socket));

    const std::string request = head(port(), "GET", "/index.html", "");
    for (tcp::socket* kept : {&other.socket, &second.socket}) {
        net::write(*kept, net::buffer(request));
        // Exactly the length of "HTTP/1.1 200", with no room for a terminator, hence the explicit
        // 12 below.
        char answer[12] = {};
        net::read(*kept, net::buffer(answer));
        EXPECT_EQ(std::string_view(answer, 12), "HTTP/1.1 200");
    }
}

// Lowers the open-file limit for the test's life, and fills the table up to it.
class FullDescriptorTable {
  public:
    FullDescriptorTable() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        // Only the soft limit is lowered; the hard limit stays, so free() can raise the soft one
        // again without privileges.
        low.rlim_cur = 256;
        setrlimit(RLIMIT_NOFILE, &low);
        // dup() takes the lowest free number and fails once none is left below the limit; from
        // then on accept() in this process fails too.
        for (int fd; (fd = dup(STDIN_FILENO)) >= 0;) fillers_.push_back(fd);
    }
    // Clearing the list makes a second call harmless, so it can run by hand and again from the
    // destructor.
    void free() {
        for (int fd : fillers_) close(fd);
        fillers_.clear();
        setrlimit(RLIMIT_NOFILE, &saved_);
    }
    ~FullDescriptorTable() { free(); }

  private:
    rlimit saved_{};
    std::vector<int> fillers_;
};

// User plus system time of the whole process, so work on the server's thread counts as well.
double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST_F(Server, OutOfDescriptorsTheAcceptLoopWaitsAndReportsOnce) {
    start(nullptr);
    net::io_context io;
    tcp::socket waiting(io);
    waiting.open(tcp::v4());  // its descriptor is taken before the table fills
    {
        // The server, `io` and `waiting` already hold their descriptors. Leaving this block frees
        // the table, which lets the server accept the waiting connection.
        FullDescriptorTable full;
        // Succeeds without an accept(): the kernel completes the handshake and queues the
        // connection on the listener.
        waiting.connect({net::ip::make_address_v4("127.0.0.1"), port()});
        const double cpu_before = cpu_seconds();
        std::this_thread::sleep_for(1s);
        // A loop that retried at once would burn the whole second.
        EXPECT_LT(cpu_seconds() - cpu_before, 0.1);
    }
    const std::string request = head(port(), "GET", "/index.html", "");
    net::write(waiting, net::buffer(request));
    char answer[12] = {};
    net::read(waiting, net::buffer(answer));
    EXPECT_EQ(std::string_view(answer, 12), "HTTP/1.1 200") << "served once descriptors are free";
    // Read after the answer, when the shortage is over: one line must cover the whole second of
    // failed accepts.
    const auto lines = reports();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Too many open files"), std::string::npos) << lines[0];
}

// The inodes of the sockets bound to `port` on this machine: the listener and what it accepted.
std::set<std::string> sockets_on_port(std::uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    // Skips the column titles.
    std::getline(table, line);
    std::set<std::string> inodes;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode;
        // The local address looks like "0100007F:1F90", with the port in hex after the colon: 1F90
        // is 8080. A client's end has this port in the remote column and is not counted. The inode
        // is wrapped the way /proc/<pid>/fd links show it, so the two can be compared as strings.
        if (std::stoul(local.substr(local.find(':') + 1), nullptr, 16) == port)
            inodes.insert("socket:[" + inode + "]");
    }
    return inodes;
}

TEST_F(Server, ChildProcessesInheritNoServerSocket) {
    start(nullptr);
    Client client(port());
    EXPECT_EQ(client.get(port(), "/index.html").result_int(), 200);  // one accepted socket too
    const auto server_sockets = sockets_on_port(port());
    // The listener and the accepted connection; with fewer, the check below would prove little.
    ASSERT_GE(server_sockets.size(), 2u);

    pid_t child = 0;
    char sleep_path[] = "/bin/sleep", seconds[] = "30";
    char* argv[] = {sleep_path, seconds, nullptr};
    // Without file actions the child inherits each descriptor not marked close-on-exec. It sleeps
    // long enough for its fd folder to be read.
    ASSERT_EQ(posix_spawn(&child, sleep_path, nullptr, nullptr, argv, environ), 0);
    std::vector<std::string> inherited;
    const auto fd_folder = std::filesystem::path("/proc") / std::to_string(child) / "fd";
    for (const auto& entry : std::filesystem::directory_iterator(fd_folder)) {
        std::error_code gone;  // the child's loader opens and closes files meanwhile
        const auto target = std::filesystem::read_symlink(entry.path(), gone).string();
        if (!gone && server_sockets.contains(target)) inherited.push_back(target);
    }
    kill(child, SIGKILL);
    // Reaps the killed child, which would otherwise stay as a zombie.
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(inherited.empty()) << inherited.size() << " server sockets held by the child";
}

}  // namespace
}  // namespace shell
