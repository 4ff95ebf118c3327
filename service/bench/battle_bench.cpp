// Battle socket figures. "users DB N": N accounts with live sessions in a fresh database (signing
// up N users through the login page would measure password hashing instead). "run PORT PID N
// SECONDS": N players on one io_context join quick matching at once, so the service pairs them
// into N/2 battles (a crowd pairs among itself; a bot only meets a player left alone), each opens
// its battle socket, and then every player sends one chat frame a second for SECONDS. Prints the
// battles held, frames per second in and out, the p50 and p99 relay latency (sent by one player,
// received by the other) and the service's resident memory.
#include <algorithm>
#include <utility>  // before Asio, whose awaitable.hpp needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "auth/secrets.h"
#include "store/store.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using net::ip::tcp;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// The service keeps at most 256 connections per peer address: the players spread over several
// loopback addresses as they would over many machines.
constexpr int kPlayersPerAddress = 200;

// Both modes build the token and openid from the index alone, and nothing else passes between
// them. So "users" must have filled the service's database with at least as many accounts as "run"
// has players.
std::string token_of(int i) { return "battle-bench-token-" + std::to_string(i) + "-x"; }
std::string openid_of(int i) { return "obench" + std::to_string(i); }

// Stops with 1 at the first account that cannot be created, leaving those before it in place.
int make_users(const std::string& database, int count) {
    auto store = store::open_sqlite_store(database);
    const std::int64_t now = std::time(nullptr);
    for (int i = 0; i < count; ++i) {
        const auto user =
            store.accounts->create_account({openid_of(i), "bench" + std::to_string(i), "unused",
                                            "对战" + std::to_string(i), "", "", "[]", now});
        if (!user) return 1;
        // Only the hash of the token is stored, while the player later sends the token itself. The
        // last value lies 86400 s, one day, after the creation time.
        store.accounts->save_session(auth::secret_hash(token_of(i)), user->id, now, now + 86400);
    }
    return 0;
}

// Shared by all players without a lock or atomics, because one thread runs the io_context and so
// the handlers never overlap.
struct Figures {
    int battles = 0;
    int failed = 0;
    bool measuring = false;
    long frames_out = 0;
    long frames_in = 0;
    std::vector<double> relay_ms;
};

// One simulated client that goes through two sockets in turn. On the matching socket it joins,
// answers "match" with "start", and closes when "start" comes back; on the battle socket it joins
// again and begins to chat at the first "initialState". Each pending handler holds a shared
// pointer to the player, so it lives as long as any operation is outstanding.
class Player : public std::enable_shared_from_this<Player> {
  public:
    Player(net::io_context& io, unsigned short port, int index, Figures& figures)
        : io_(io), port_(port), index_(index), figures_(figures), tick_(io) {}

    void start() { open("/math?token=" + token_of(index_)); }

  private:
    void open(std::string target) {
        // Raised before the stream is replaced, so that read and write handlers still due from the
        // old socket see another number and leave the new socket's state alone.
        ++generation_;
        ws_ = std::make_unique<websocket::stream<beast::tcp_stream>>(io_);
        auto& socket = beast::get_lowest_layer(*ws_).socket();
        socket.open(tcp::v4());
        const auto local = "127.0.0." + std::to_string(2 + index_ / kPlayersPerAddress);
        socket.bind({net::ip::make_address(local), 0});
        beast::get_lowest_layer(*ws_).async_connect(
            tcp::endpoint(net::ip::make_address("127.0.0.1"), port_),
            [self = shared_from_this(), target](beast::error_code ec) {
                if (ec) return self->fail();
                self->ws_->async_handshake("127.0.0.1:" + std::to_string(self->port_), target,
                                           [self](beast::error_code ec2) {
                                               if (ec2) return self->fail();
                                               self->on_open();
                                           });
            });
    }

    void on_open() {
        // A write cut off with the old socket never clears this flag or its queue entry, because
        // its handler returns early. Without the reset the first send here would wait for a write
        // that never finishes.
        writing_ = false;
        queue_.clear();
        if (!in_battle_) {
            send({{"action", "join"}, {"openid", openid_of(index_)}});
        } else {
            send({{"type", "join"}, {"openid", openid_of(index_)}, {"opponentOpenid", opponent_}});
        }
        read();
    }

    void read() {
        ws_->async_read(buffer_, [self = shared_from_this(), generation = generation_](
                                     beast::error_code ec, std::size_t) {
            if (generation != self->generation_) return;  // the matching socket, replaced
            if (ec) return self->closed();
            // With exceptions off, a frame that is not JSON yields a discarded value, which
            // on_frame() drops because it is not an object.
            const auto frame =
                json::parse(beast::buffers_to_string(self->buffer_.data()), nullptr, false);
            // async_read appends to the buffer, so without this the next frame would be parsed
            // together with the last one.
            self->buffer_.consume(self->buffer_.size());
            self->on_frame(frame);
            // The next read starts only after the frame is handled, which keeps one read
            // outstanding per socket.
            if (generation == self->generation_ && self->ws_) self->read();
        });
    }

    void on_frame(const json& frame) {
        if (!frame.is_object()) return;
        const auto type = frame.value("type", "");
        if (!in_battle_) {
            if (type == "match") {
                // The match names both players in either order, so the opponent is whichever of
                // the two is not this player.
                const auto match = frame.value("match", json::object());
                const std::string own = openid_of(index_);
                opponent_ = match.value("user1_openid", "") == own
                                ? match.value("user2_openid", "")
                                : match.value("user1_openid", "");
                send({{"action", "start"}, {"openid", own}, {"opponent_openid", opponent_}});
            } else if (type == "start") {
                // Set before the close starts, so that when the pending read ends with an error,
                // closed() can tell this planned close from a failure.
                in_battle_ = true;
                // Leave the matching socket; the battle socket follows once the close is sent.
                ws_->async_close(websocket::close_code::normal,
                                 [self = shared_from_this()](beast::error_code) {
                                     // Posted so that open(), which destroys the old stream, runs
                                     // after that stream's own close handler has returned. The
                                     // close result is ignored: the battle socket is opened either
                                     // way.
                                     net::post(self->io_, [self] {
                                         self->open("/pk?token=" + token_of(self->index_) +
                                                    "&openid=" + openid_of(self->index_) +
                                                    "&opponentOpenid=" + self->opponent_);
                                     });
                                 });
            }
            return;
        }
        // Counts every object frame on the battle socket, not only relayed chats, so this rate can
        // exceed the chat rate.
        if (figures_.measuring) ++figures_.frames_in;
        // Only the first "initialState" counts the battle and starts the chat; a repeated one
        // would otherwise start a second timer chain. In a battle of players 3 and 7, player 3
        // reads 7 from "obench7" and counts it, while player 7 does not. An opponent whose name
        // lacks that prefix leaves this player to count.
        if (type == "initialState" && !playing_) {
            playing_ = true;
            // A battle of two players is counted by its lower-numbered one.
            if (!opponent_.starts_with("obench") || index_ < std::stoi(opponent_.substr(6)))
                ++figures_.battles;
            chat();
        } else if (type == "danmaku" && figures_.measuring) {
            // The text holds the sender's steady clock reading. Both players run in this process,
            // so the two readings compare directly; with a clock that ticks in nanoseconds, a
            // difference of 2500000 gives 2.5 ms.
            const auto sent = std::stoll(frame.value("text", "0"));
            const auto now = Clock::now().time_since_epoch().count();
            figures_.relay_ms.push_back(double(now - sent) / 1e6);
        }
    }

    // Sends one frame stamped with the current time, then arms the timer that calls it again after
    // a second. The chain ends when closed() cancels the timer or the stream is gone.
    void chat() {
        send({{"type", "danmaku"},
              {"sender", openid_of(index_)},
              {"opponentOpenid", opponent_},
              {"text", std::to_string(Clock::now().time_since_epoch().count())}});
        tick_.expires_after(std::chrono::seconds(1));
        tick_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (!ec && self->ws_) self->chat();
        });
    }

    // A websocket stream allows one write at a time, so frames queue here and write() sends them
    // one after another. A frame counts as out when it is queued, not when it has been sent.
    void send(const json& frame) {
        queue_.push_back(frame.dump());
        if (figures_.measuring) ++figures_.frames_out;
        if (!writing_) write();
    }

    void write() {
        if (queue_.empty()) {
            writing_ = false;
            return;
        }
        writing_ = true;
        // The buffer only points at the front string, so that string stays in the queue until the
        // write has finished.
        ws_->async_write(net::buffer(queue_.front()),
                         [self = shared_from_this(), generation = generation_](beast::error_code ec,
                                                                               std::size_t) {
                             // Checked before the pop, because after a switch the front frame
                             // belongs to the new socket.
                             if (generation != self->generation_) return;
                             self->queue_.pop_front();
                             if (ec) return self->closed();
                             self->write();
                         });
    }

    void closed() {
        tick_.cancel();
        // In a battle but not yet playing means the matching socket closed as planned, which is no
        // failure. An end while matching or while playing is one.
        if (playing_ || !in_battle_) ++figures_.failed;
        ws_.reset();
    }
    void fail() {
        ++figures_.failed;
        ws_.reset();
    }

    net::io_context& io_;
    unsigned short port_;
    int index_;
    Figures& figures_;
    net::steady_timer tick_;
    std::unique_ptr<websocket::stream<beast::tcp_stream>> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::string> queue_;
    bool writing_ = false;
    int generation_ = 0;  // which socket the pending handlers belong to
    bool in_battle_ = false;
    bool playing_ = false;
    std::string opponent_;
};

long resident_kb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // "VmRSS:" has six characters; stol skips the blanks after it and stops before the unit.
        // The result is -1 when the process has no readable status or no such line.
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

int run(unsigned short port, int pid, int players, int seconds) {
    net::io_context io;
    Figures figures;
    std::vector<std::shared_ptr<Player>> crowd;
    for (int i = 0; i < players; ++i) {
        crowd.push_back(std::make_shared<Player>(io, port, i, figures));
        crowd.back()->start();
    }
    const auto started = Clock::now();
    // Runs in 200 ms slices so that the count and the three-minute limit are looked at between
    // them. An odd player count rounds down: 5 players are expected to hold 2 battles.
    while (figures.battles < players / 2 && Clock::now() - started < std::chrono::minutes(3))
        io.run_for(std::chrono::milliseconds(200));
    std::printf("battles held: %d of %d after %.1f s (failed sockets %d), service RSS %ld kB\n",
                figures.battles, players / 2,
                std::chrono::duration<double>(Clock::now() - started).count(), figures.failed,
                resident_kb(pid));
    // Switched on only now, so that joining and matching do not count in the frame rates while
    // battles are being set up.
    figures.measuring = true;
    io.run_for(std::chrono::seconds(seconds));
    figures.measuring = false;
    auto& lat = figures.relay_ms;
    std::sort(lat.begin(), lat.end());
    const auto at = [&](double q) {
        // Takes the sample at the rounded-down position: with 1000 sorted samples, p99 is index
        // 989 (0.99 * 999 = 989.01).
        return lat.empty() ? 0.0 : lat[std::size_t(q * double(lat.size() - 1))];
    };
    std::printf(
        "over %d s: frames out %.0f/s, frames in %.0f/s, relayed chats %zu, relay p50 %.2f ms, "
        "p99 %.2f ms, service RSS %ld kB (failed sockets %d)\n",
        seconds, double(figures.frames_out) / seconds, double(figures.frames_in) / seconds,
        lat.size(), at(0.5), at(0.99), resident_kb(pid), figures.failed);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "users") return make_users(args[1], std::stoi(args[2]));
    if (args.size() == 5 && args[0] == "run")
        return run(std::stoi(args[1]), std::stoi(args[2]), std::stoi(args[3]), std::stoi(args[4]));
    std::fprintf(stderr, "usage: service-bench-battle users DB N | run PORT PID N SECONDS\n");
    return 2;
}
