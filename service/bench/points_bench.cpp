// Points figures. "http": sign-in and balance calls against a running service over keep-alive
// connections, one user per connection (after each user's first sign-in of the day the service
// answers "今日已签到": the retry path). "ledger": appends straight to the ledger of a fresh
// database, each with its own reference, from several threads. Prints requests (or appends) per
// second and the p50 and p99 latency.
#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ledger/ledger.h"
#include "login_helper.h"
#include "service_process.h"
#include "store/store.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Clock = std::chrono::steady_clock;

// Gathers the samples of all lanes. Each lane keeps its own list and hands it over once at its
// end, so waiting for the mutex never falls inside a measured request.
struct Figures {
    std::mutex mutex;
    std::vector<double> latencies_ms;
    long failed = 0;

    void add(std::vector<double>& lane, long lane_failed) {
        std::lock_guard lock(mutex);
        latencies_ms.insert(latencies_ms.end(), lane.begin(), lane.end());
        failed += lane_failed;
    }
    // Sorts in place and takes no lock, so it may run only after all lanes have been joined.
    void print(const char* what, double seconds, int lanes) {
        std::sort(latencies_ms.begin(), latencies_ms.end());
        // Takes the sample at the rounded-down position: of 200 samples, p50 is index 99 and p99
        // is index 197. With no samples it gives 0.
        const auto at = [&](double q) {
            return latencies_ms.empty()
                       ? 0.0
                       : latencies_ms[std::size_t(q * double(latencies_ms.size() - 1))];
        };
        std::printf(
            "%s: %zu in %.1f s over %d lanes = %.0f/s, p50 %.2f ms, p99 %.2f ms (failed %ld)\n",
            what, latencies_ms.size(), seconds, lanes, double(latencies_ms.size()) / seconds,
            at(0.5), at(0.99), failed);
    }
};

int http_bench(unsigned short port, int seconds, int lanes) {
    std::vector<service_test::SignedIn> users;
    // The "x" keeps the time and the lane number apart: without it, time 123 with lane 45 and time
    // 1234 with lane 5 would give the same name.
    for (int i = 0; i < lanes; ++i)
        users.push_back(service_test::sign_up(
            port, "pts" + std::to_string(std::time(nullptr) % 100000) + "x" + std::to_string(i)));
    Figures figures;
    // Set after the sign-ups, so the time they take does not shorten the run.
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    auto lane = [&](const service_test::SignedIn& user) {
        net::io_context io;
        beast::tcp_stream stream(io);
        stream.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        beast::flat_buffer buffer;
        std::vector<double> latencies;
        long failed = 0;
        for (long i = 0; Clock::now() < deadline; ++i) {
            // Even rounds sign in with a POST and odd rounds ask for the balance with a GET. Both
            // go into one list, so the percentiles describe the mix and not either call alone.
            const bool sign = i % 2 == 0;
            http::request<http::string_body> request(
                sign ? http::verb::post : http::verb::get,
                sign ? "/signin/signin/signin.php"
                     : "/signin/signin/getsignstatus.php?openid=" + user.openid,
                11);
            request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
            request.set("X-Session-Token", user.token);
            if (sign) {
                request.set(http::field::content_type, "application/json");
                // The raw string ends with the quote that opens the openid value, and the last
                // piece closes it. The openid is inserted as it is, without JSON escaping.
                request.body() = R"({"type":"sign","openid":")" + user.openid + "\"}";
            }
            request.prepare_payload();
            // The clock starts once the request is built and stops when the whole response has
            // been read.
            const auto started = Clock::now();
            http::write(stream, request);
            http::response<http::string_body> response;
            http::read(stream, buffer, response);
            latencies.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - started).count());
            // Both calls must answer 200 with "totalPoints" in the body, and that includes a
            // sign-in repeated on the same day. A failed call keeps its latency in the list.
            if (response.result_int() != 200 ||
                response.body().find("totalPoints") == std::string::npos)
                ++failed;
        }
        figures.add(latencies, failed);
    };
    const auto started = Clock::now();
    std::vector<std::thread> threads;
    // std::thread copies its arguments; cref passes the user by reference instead. This holds
    // because `users` no longer changes and outlives the threads.
    for (const auto& user : users) threads.emplace_back(lane, std::cref(user));
    for (auto& thread : threads) thread.join();
    figures.print("sign-in + balance requests",
                  std::chrono::duration<double>(Clock::now() - started).count(), lanes);
    return 0;
}

// Measures the ledger without HTTP: each thread posts for its own account, but all of them go
// through the one store, so the latency includes any waiting on each other there.
int ledger_bench(int seconds, int lanes) {
    service_test::TempDir dir;
    store::Store store = store::open_sqlite_store(dir.path() / "ledger.db");
    std::vector<std::int64_t> users;
    for (int i = 0; i < lanes; ++i) {
        const std::string name = "ledger" + std::to_string(i);
        // The database is new and the names differ by lane number, so each account is expected to
        // be created and its id is read without a check.
        users.push_back(
            store.accounts->create_account({"o" + name, name, "hash", name, "", "", "[]", 0})->id);
    }
    Figures figures;
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    auto lane = [&](std::int64_t user_id) {
        std::vector<double> latencies;
        long failed = 0;
        for (long i = 0; Clock::now() < deadline; ++i) {
            const auto started = Clock::now();
            // The reference counts up within a lane, as in "bench:0", "bench:1". Other lanes use
            // the same texts, but under another user id.
            const auto outcome = store.ledger->post(
                {user_id, "earned", 1, "bench", "bench:" + std::to_string(i), std::time(nullptr)});
            latencies.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - started).count());
            // Any outcome other than posted counts as failed, yet its time stays in the figures.
            if (outcome != ledger::Outcome::posted) ++failed;
        }
        figures.add(latencies, failed);
    };
    const auto started = Clock::now();
    std::vector<std::thread> threads;
    for (auto user_id : users) threads.emplace_back(lane, user_id);
    for (auto& thread : threads) thread.join();
    figures.print("ledger appends", std::chrono::duration<double>(Clock::now() - started).count(),
                  lanes);
    return 0;
}

}  // namespace

// The lane count is optional in both modes and defaults to 4. An unknown mode or too few arguments
// prints the usage and returns 2.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "http" && argc >= 4)
        return http_bench(static_cast<unsigned short>(std::stoi(argv[2])), std::stoi(argv[3]),
                          argc > 4 ? std::stoi(argv[4]) : 4);
    if (mode == "ledger" && argc >= 3)
        return ledger_bench(std::stoi(argv[2]), argc > 3 ? std::stoi(argv[3]) : 4);
    std::fprintf(stderr,
                 "usage: service-bench-points http PORT SECONDS [CONNECTIONS]\n"
                 "       service-bench-points ledger SECONDS [THREADS]\n");
    return 2;
}
