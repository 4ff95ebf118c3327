// Sustained record appends against a running service: signs up one user, then appends result
// records over keep-alive connections for a while and prints appends per second.
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "login_helper.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using nlohmann::json;

// A record of the size a real run makes: goals, figures and a dozen trades.
std::string result_record(const std::string& session_id, const std::string& openid) {
    // Prices rise by 0.1 per trade from 10.5 and the actions alternate, so the twelve trades
    // differ while the record keeps nearly the same size on every call.
    json trades = json::array();
    for (int i = 0; i < 12; ++i) {
        trades.push_back({{"date", "202401" + std::to_string(10 + i)},
                          {"price", 10.5 + i * 0.1},
                          {"shares", 1000},
                          {"action", i % 2 ? "卖出" : "买入"},
                          {"lastprice", 10.4},
                          {"ratio", "50%"}});
    }
    json targets =
        json::array({{{"title", "绝对收益"}, {"name", "totalReturnRate"}, {"value", "5"}},
                     {{"title", "最大回撤"}, {"name", "maxDrawdown"}, {"value", "5"}},
                     {{"title", "交易胜率"}, {"name", "winRate"}, {"value", "60"}},
                     {{"title", "盈亏比"}, {"name", "profitLossRatio"}, {"value", "2"}}});
    // ordered_json writes the keys in the order they are set here; plain json would sort them by
    // name.
    nlohmann::ordered_json record;
    record["selectedTargets"] = targets;
    record["session_id"] = session_id;
    record["openid"] = openid;
    record["newstartDate"] = "20230706";
    record["startDate"] = "20240102";
    record["endDate"] = "20240202";
    record["stockName"] = "平安银行";
    record["stockCode"] = "000001.SZ";
    record["totalReturnRate"] = 3.25;
    record["netAssetValue"] = "103250.00";
    record["totalInvestment"] = 100000;
    record["winRate"] = "66.67";
    record["profitLossRatio"] = "2.15";
    record["tradeCount"] = 12;
    record["trainingDays"] = 22;
    record["maxDrawdown"] = "4.12";
    record["priceChange"] = "5.30";
    record["priceAmplitude"] = "12.80";
    record["transactions"] = trades;
    return record.dump();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: service-bench-append PORT SECONDS [CONNECTIONS]\n");
        return 2;
    }
    const auto port = static_cast<unsigned short>(std::stoi(argv[1]));
    const int seconds = std::stoi(argv[2]);
    const int connections = argc > 3 ? std::stoi(argv[3]) : 4;
    // The time in seconds goes into the name, so a later run against the same service signs up a
    // new user.
    const auto user = service_test::sign_up(port, "bench" + std::to_string(std::time(nullptr)));
    std::atomic<long> appended{0}, failed{0};
    // All lanes share one end time, fixed before the first thread starts, so a lane that connects
    // late just gets a shorter run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Each lane owns its io_context, stream and buffer, and shares with the others only the two
    // atomic counters and values that are not changed while the lanes run. The captures are
    // references to main's locals, which is sound because main joins every thread before it
    // returns.
    auto lane = [&](int number) {
        net::io_context io;
        beast::tcp_stream stream(io);
        stream.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        // The buffer outlives the single request because a read may take in bytes past the end of
        // one response, which the next read then needs.
        beast::flat_buffer buffer;
        // The deadline is checked only between requests, so the last one may end after it; the
        // rate is therefore taken over the measured time, not over SECONDS.
        for (long i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
            // The lane number is padded to four digits: lane 3 gives 10003, and dropping the first
            // digit leaves "0003", so its first id is "1700000000-0003". Ids differ between lanes
            // as long as there are no more than 10000 of them.
            const std::string id =
                std::to_string(1700000000 + i) + "-" + std::to_string(10000 + number).substr(1);
            // The record goes in as a string that itself holds JSON, not as a nested object, so
            // its quotes are escaped by the outer dump.
            const json body = {{"action", "append"},
                               {"openid", user.openid},
                               {"userid", user.userid},
                               {"result", result_record(id, user.openid)}};
            http::request<http::string_body> request(http::verb::post, "/new_allResults.php", 11);
            request.set(http::field::host, "127.0.0.1");
            request.set(http::field::content_type, "application/json");
            request.set("X-Session-Token", user.token);
            request.body() = body.dump();
            // This derives Content-Length from the body, so it has to come after the body is set.
            request.prepare_payload();
            http::write(stream, request);
            http::response<http::string_body> response;
            http::read(stream, buffer, response);
            // Status 200 alone does not count as an append; the body must also contain the quoted
            // word "success".
            const bool ok = response.result_int() == 200 &&
                            response.body().find("\"success\"") != std::string::npos;
            (ok ? appended : failed)++;
        }
    };
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> lanes;
    for (int i = 0; i < connections; ++i) lanes.emplace_back(lane, i);
    for (auto& thread : lanes) thread.join();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("appends: %ld in %.1f s over %d connections = %.0f appends/s (failed %ld)\n",
                appended.load(), elapsed, connections, double(appended) / elapsed, failed.load());
    std::printf("appended_records=%ld\n", appended.load());
    return 0;
}
