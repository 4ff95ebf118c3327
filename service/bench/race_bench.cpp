// Race load. "prepare": a fresh database gets the players (with live sessions) and the rooms, every
// player entered, and a plan file of who sits where. "run": each room's players connect to
// "/race" from a thread of their own, the race starts when all are present, then every player in
// turn sends a quick phrase which the service relays to the other five, at a steady pace; at the
// end everyone finishes and waits for the ranking. Prints relayed frames per second, the p50/p99
// of a relay (send to arrival), the rooms that reached a result, and the service's peak RSS.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "auth/secrets.h"
#include "socket_client.h"
#include "store/store.h"

namespace {

using Clock = std::chrono::steady_clock;
using service_test::SocketClient;

// One line of the plan file, its fields in the order in which `prepare` writes them and `run`
// reads them.
struct Seat {
    std::int64_t room = 0;
    std::string openid;
    std::string token;
};

// Fills the store directly, without a running service. Names such as "load3x5" (room 3, player 5)
// are the same on each call, which is why the database has to be fresh.
int prepare(const std::string& database, int rooms, int players, const std::string& plan_path) {
    auto store = store::open_sqlite_store(database);
    std::ofstream plan(plan_path);
    const std::int64_t now = std::time(nullptr);
    for (int r = 0; r < rooms; ++r) {
        std::int64_t room_id = 0;
        for (int p = 0; p < players; ++p) {
            const auto name = "load" + std::to_string(r) + "x" + std::to_string(p);
            auto user = store.accounts->create_account({"o" + name, name, "x", name, "", "", "[]", now});
            // The store gets the token's hash while the plan file gets the token itself, since
            // `run` has to present it when connecting.
            const auto token = auth::random_token();
            store.accounts->save_session(auth::secret_hash(token), user->id, now, now + 86400);
            const store::NewRaceMember member{user->id, user->openid, name, ""};
            // The first player creates the room and so yields the id the others enter with;
            // `room_id` lives outside this loop for that reason.
            if (p == 0) {
                room_id = store.races->create_room({"负载", "", 1, 100000, 20, 15, 8, 15, 0, 0, ""},
                                                   member, now).id;
            } else {
                store.races->enter(room_id, member, now);
            }
            // Read back with >>, so none of the three values may contain white space.
            plan << room_id << ' ' << user->openid << ' ' << token << '\n';
        }
    }
    return 0;
}

// Skips the 6 characters of "VmRSS:"; atol then passes over the blanks and stops at the unit, so
// "VmRSS:   20480 kB" gives 20480. A process that has ended gives 0, which leaves the peak in
// `run` unchanged.
long rss_kb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

int run(unsigned short port, const std::string& plan_path, int seconds, double rounds_per_second,
        int service_pid) {
    // Groups the plan by room in file order. That order is kept for the sockets below, so
    // sockets[i] belongs to seats[i].
    std::map<std::int64_t, std::vector<Seat>> rooms;
    std::ifstream plan(plan_path);
    Seat seat;
    while (plan >> seat.room >> seat.openid >> seat.token) rooms[seat.room].push_back(seat);

    std::mutex mutex;
    std::vector<double> latencies_ms;
    // `lost` counts two things: a relayed frame that did not arrive in time, and a room that never
    // started.
    std::atomic<long> relayed{0}, lost{0}, results{0};
    std::atomic<long> peak_rss{0};
    std::atomic<bool> running{true};
    // Looks every 200 ms, so a shorter spike can slip through. This thread alone writes
    // `peak_rss`, which is why loading, comparing and storing it in separate steps loses nothing.
    std::thread sampler([&] {
        while (running) {
            peak_rss = std::max(peak_rss.load(), rss_kb(service_pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    // Taken before anyone connects, so joining uses up part of SECONDS. The time the frame rate is
    // divided by also includes joining and waiting for the rankings.
    const auto start = Clock::now();
    const auto stop_at = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    int index = 0;
    for (const auto& [room_id, seats] : rooms) {
        // 200 per loopback address: the service admits at most 256 from one.
        const std::string source = "127.0.0." + std::to_string(2 + index++ * int(seats.size()) / 200);
        // The room's data is copied because the loop's values change before the thread is done;
        // the counters and the latency list are shared by reference.
        threads.emplace_back([&, room_id, seats, source] {
            std::vector<std::unique_ptr<SocketClient>> sockets;
            for (const auto& s : seats) {
                sockets.push_back(std::make_unique<SocketClient>(
                    port, "/race?token=" + s.token + "&openid=" + s.openid + "&room_id=" + std::to_string(room_id),
                    "http://127.0.0.1:18888", source));
                sockets.back()->send({{"type", "joinRace"}, {"room_id", room_id}, {"openid", s.openid}});
            }
            // One player without a start within 60 s gives up the whole room: it counts as a
            // single loss, its sockets close and it adds no latencies.
            for (auto& socket : sockets)
                if (!socket->next_of("raceStart", std::chrono::seconds(60))) return void(++lost);
            std::vector<double> mine;
            const auto pause = std::chrono::duration<double>(1.0 / rounds_per_second);
            for (std::size_t round = 0; Clock::now() < stop_at; ++round) {
                const auto sent = Clock::now();
                // The sender goes round the table: with six sockets, round 7 is sent by socket 1.
                const std::size_t from = round % sockets.size();
                sockets[from]->send({{"type", "danmaku"},
                                     {"text", std::to_string(sent.time_since_epoch().count())}});
                // The sockets are read one after another and the clock after each, so a wait on an
                // earlier socket is also part of the later ones' latency.
                for (std::size_t i = 0; i < sockets.size(); ++i) {
                    if (i == from) continue;
                    if (!sockets[i]->next_of("danmaku", std::chrono::seconds(5))) {
                        ++lost;
                        continue;
                    }
                    ++relayed;
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                }
                // Measured from the send, not from here, so reading the relays does not stretch
                // the pace: at 4 rounds a second the next send is due 250 ms after this one. A
                // round that overran goes on at once, without catching up on missed rounds.
                std::this_thread::sleep_until(sent + std::chrono::duration_cast<Clock::duration>(pause));
            }
            // Everyone finishes before the wait for the result, and the first socket alone is
            // asked for it, so a room counts once.
            for (std::size_t i = 0; i < sockets.size(); ++i)
                sockets[i]->send({{"type", "finish"}, {"openid", seats[i].openid}, {"trades", nlohmann::json::array()}});
            if (sockets[0]->next_of("raceResult", std::chrono::seconds(30))) ++results;
            // Each room adds its figures once, at its end, so the rooms do not wait for each
            // other's lock while measuring.
            std::lock_guard lock(mutex);
            latencies_ms.insert(latencies_ms.end(), mine.begin(), mine.end());
        });
    }
    for (auto& thread : threads) thread.join();
    // After the rooms are done, so the samples include the finish; the sampler may take up to one
    // more pause to notice.
    running = false;
    sampler.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(latencies_ms.begin(), latencies_ms.end());
    // Needs the sorted list. The position is cut down to a whole index: with 10 values p50 is
    // index 4 (from 4.5) and p99 index 8 (from 8.91).
    const auto at = [&](double q) {
        return latencies_ms.empty() ? 0.0 : latencies_ms[std::size_t(q * double(latencies_ms.size() - 1))];
    };
    std::printf("rooms %zu x %zu players: %ld relayed frames in %.1f s = %.0f frames/s, relay p50 %.2f ms, "
                "p99 %.2f ms, lost %ld, rooms settled %ld, service peak RSS %.1f MiB\n",
                rooms.size(), rooms.empty() ? 0 : rooms.begin()->second.size(), relayed.load(), elapsed,
                double(relayed) / elapsed, at(0.5), at(0.99), lost.load(), results.load(),
                double(peak_rss) / 1024);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "prepare")
        return prepare(args[1], std::stoi(args[2]), std::stoi(args[3]), args[4]);
    if (args.size() == 6 && args[0] == "run")
        return run(std::stoi(args[1]), args[2], std::stoi(args[3]), std::stod(args[4]), std::stoi(args[5]));
    std::fprintf(stderr,
                 "usage: service-bench-race prepare DATABASE ROOMS PLAYERS PLAN\n"
                 "       service-bench-race run PORT PLAN SECONDS ROUNDS_PER_SECOND SERVICE_PID\n");
    return 2;
}
