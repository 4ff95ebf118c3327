// The security probe's figures against a running service: a deeply nested record, a 32 MB
// request without a token (the service's peak resident memory), and other clients' latency
// while password guessers and sign-ups keep the hashing busy.
// Usage: service-bench-probe PORT SERVICE_PID SECONDS [deep|large|latency]
#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "login_helper.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Reads one field of the process's status file in /proc, blanks stripped and unit kept: a line
// "VmRSS:   20480 kB" asked for as "VmRSS" gives "20480 kB". The colon is part of the match, so a
// name that merely begins another field's name does not hit it. "gone" comes back when the file
// cannot be opened, as after the process has ended, or has no such line.
std::string status_field(int pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name + ":", 0) == 0) {
            const auto value = line.substr(name.size() + 1);
            return value.substr(value.find_first_not_of(" \t"));
        }
    }
    return "gone";
}

// A refused or broken connection throws in the client and counts as not alive; so does an answer
// other than 200.
bool alive(unsigned short port) {
    try {
        return service_test::http_get(port, "/marquee.php").status == 200;
    } catch (const std::exception&) {
        return false;
    }
}

// Sends the nested record once by each way of storing it, then asks whether the service still
// answers. The record travels as text inside a JSON string, so the request body itself stays
// shallow and the depth only shows once the service parses that field's text.
void deep_nesting(unsigned short port, const service_test::SignedIn& user) {
    const int depth = 60000;
    // Brackets are balanced, so this is well-formed JSON of about 120 KB: depth is what is tested,
    // not size or broken syntax.
    const std::string record = R"({"session_id":"1700000000-abcde","x":)" +
                               std::string(depth, '[') + std::string(depth, ']') + "}";
    for (const char* action : {"append", "save"}) {
        json body = {{"action", action}, {"openid", user.openid}};
        if (std::string(action) == "append") {
            body["result"] = record;
        } else {
            // "save" takes a whole book, lists of records keyed by day, where "append" takes a
            // single record.
            body["allResults"] = R"({"20240105":[)" + record + "]}";
        }
        std::string answer;
        // A dropped connection becomes part of the printed line, so the second action is still
        // tried and the liveness check still runs.
        try {
            answer = service_test::post_json(port, "/new_allResults.php", body, user.token_header())
                         .body;
        } catch (const std::exception& error) {
            answer = std::string("no answer: ") + error.what();
        }
        std::printf("%s of a %d-deep record: %s; service alive: %s\n", action, depth,
                    answer.c_str(), alive(port) ? "yes" : "NO");
    }
}

// Sends the whole body as the probe did, whatever the service answers meanwhile.
std::string send_large(unsigned short port, const std::string& body, const std::string& token) {
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> request(http::verb::post, "/new_allResults.php", 11);
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    request.set(http::field::content_type, "application/json");
    if (!token.empty()) request.set("X-Session-Token", token);
    request.body() = body;
    // Derives Content-Length from the body, so it has to follow the assignment above.
    request.prepare_payload();
    beast::error_code ec;
    const auto started = Clock::now();
    // The result of the write is not looked at: the read below overwrites `ec`. If the service
    // answers early and stops reading, the write may fail while a response is waiting, and that
    // response is what counts.
    http::write(stream, request, ec);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    stream.expires_after(std::chrono::seconds(60));
    http::read(stream, buffer, response, ec);
    // Covers sending and waiting for the answer, but not the connect.
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    if (ec) return "no answer (" + ec.message() + ")";
    return std::to_string(response.result_int()) + " after " + std::to_string(int(ms)) + " ms";
}

// Builds {"x":[{},{},...]} of roughly `bytes` bytes. Three characters of text make one more
// object, so the parsed form can take far more memory than the text. The loop ends 0 to 2 bytes
// past `bytes` and the closing adds 2: asked for 20, it grows 8, 11, 14, 17, 20 and returns 22.
std::string empty_objects(std::size_t bytes) {
    std::string text = "{\"x\":[{}";
    text.reserve(bytes + 8);
    while (text.size() < bytes) text += ",{}";
    return text + "]}";
}

// The peak (VmHWM) is the kernel's high-water mark and does not fall when memory is released, so
// the figure after the 7 MB body still includes what the 32 MB one reached. Compare the resident
// figure to see what was given back.
void large_bodies(unsigned short port, int pid, const service_test::SignedIn& user) {
    std::printf("service resident before: %s (peak %s)\n", status_field(pid, "VmRSS").c_str(),
                status_field(pid, "VmHWM").c_str());
    for (const int megabytes : {32, 7}) {
        // The 64 bytes taken off leave room for the closing characters, so the body stays just
        // under the round size: 33554432 - 64 + 4 at most for 32 MB.
        const auto body = empty_objects((std::size_t(megabytes) << 20) - 64);
        std::printf("%d MB {\"x\":[{},{},...]} without a token: %s\n", megabytes,
                    send_large(port, body, "").c_str());
        std::printf("service resident after: %s (peak %s)\n", status_field(pid, "VmRSS").c_str(),
                    status_field(pid, "VmHWM").c_str());
    }
    const auto signed_body = empty_objects((8 << 20) - 64);
    std::printf("8 MB {\"x\":[{},{},...]} with a live token: %s\n",
                send_large(port, signed_body, user.token).c_str());
    std::printf("service resident after: %s (peak %s)\n", status_field(pid, "VmRSS").c_str(),
                status_field(pid, "VmHWM").c_str());
}

// Takes a copy, so sorting leaves the caller's order alone. With an even count it returns the
// upper of the two middle values, 3 for {1, 2, 3, 4}; with no values, 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median latency of settings reads by two clients while `load` runs on `workers` threads.
template <class Load>
void latency_under(const char* what, unsigned short port, const service_test::SignedIn& reader,
                   int workers, int seconds, Load load) {
    std::atomic<bool> stop{false};
    std::atomic<long> load_calls{0};
    std::vector<std::thread> loaders;
    for (int i = 0; i < workers; ++i) {
        // `i` is copied because the loop goes on changing it; the rest is shared by reference,
        // which holds since both groups of threads are joined before the function returns.
        loaders.emplace_back([&, i] {
            for (int n = 0; !stop; ++n) {
                // An exception leaving a thread would end the whole program. A failed call is
                // still counted below, so the printed number is of attempts.
                try {
                    load(i, n);
                } catch (const std::exception&) {
                }
                ++load_calls;
            }
        });
    }
    std::vector<double> latencies;
    std::mutex mutex;
    std::vector<std::thread> readers;
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            // The deadline is checked only between reads: one begun in time is finished and
            // counted even if it runs past it.
            while (Clock::now() < deadline) {
                const auto started = Clock::now();
                service_test::http_get(port, "/new_setting.php?openid=" + reader.openid,
                                       reader.token_header());
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - started).count();
                // Locked after the time is taken, so waiting for the other reader does not show up
                // in the latency.
                std::lock_guard lock(mutex);
                latencies.push_back(ms);
            }
        });
    }
    for (auto& thread : readers) thread.join();
    // Only after the readers are done, so the load lasts through their last measurement.
    stop = true;
    for (auto& thread : loaders) thread.join();
    std::printf("%s: other clients' median %.2f ms over %zu calls (%ld load calls)\n", what,
                median(latencies), latencies.size(), load_calls.load());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PORT SERVICE_PID SECONDS [deep|large|latency]\n", argv[0]);
        return 2;
    }
    const auto port = static_cast<unsigned short>(std::stoi(argv[1]));
    const int pid = std::stoi(argv[2]);
    const int seconds = std::stoi(argv[3]);
    // One part at a time when asked ("deep", "large", "latency"), e.g. to measure an older build
    // that the nested record brings down.
    const std::string part = argc > 4 ? argv[4] : "";
    // Needed by whichever part runs: the first two send this account's openid or token, the
    // latency part reads its settings and guesses at its password.
    const auto user = service_test::sign_up(port, "probe-reader");
    if (part.empty() || part == "deep") {
        std::puts("== deeply nested record");
        deep_nesting(port, user);
    }
    if (part.empty() || part == "large") {
        std::puts("== large bodies");
        large_bodies(port, pid, user);
    }
    if (!part.empty() && part != "latency") return 0;
    std::puts("== latency while the hashing is busy (8 clients)");
    // The baseline: with 0 workers the empty load is never called, and the same two readers give
    // the figure to compare the next two with.
    latency_under("no load", port, user, 0, seconds, [](int, int) {});
    // Each try on a page of its own, as a browser (or a service keeping single-use nonces) needs.
    latency_under("8 clients guessing passwords", port, user, 8, seconds, [&](int i, int n) {
        // Thread and count make each guess a different text, "guess 3-0" being the fourth client's
        // first, while the account stays the existing one.
        service_test::submit_login_page(port, service_test::open_login_page(port), "signin",
                                        "probe-reader",
                                        "guess " + std::to_string(i) + "-" + std::to_string(n));
    });
    latency_under("8 clients signing up", port, user, 8, seconds, [&](int i, int n) {
        // The "x" keeps names apart that would otherwise run together: client 1's try 11 is
        // "probe1x11", client 11's try 1 is "probe11x1".
        service_test::submit_login_page(port, service_test::open_login_page(port), "signup",
                                        "probe" + std::to_string(i) + "x" + std::to_string(n),
                                        "correct horse 1");
    });
    std::printf("service alive at the end: %s\n", alive(port) ? "yes" : "NO");
    return 0;
}
