#include "core/log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

namespace logs {

namespace {

std::atomic<bool> quiet_mode{false};

// Info lines (one per request) wait in a buffer for at most kFlushDelay or kFlushBytes, so that
// a busy service does not pay a write per request; a warning or an error goes out at once,
// together with everything before it, so a crash loses only the last moments' routine lines.
constexpr auto kFlushDelay = std::chrono::milliseconds(100);
constexpr std::size_t kFlushBytes = 32 * 1024;

class Output {
  public:
    void add(const std::string& line, bool urgent) {
        std::lock_guard lock(mutex_);
        pending_ += line;
        if (urgent || pending_.size() >= kFlushBytes) return write_pending();
        if (!flusher_started_) {
            flusher_started_ = true;
            std::atexit([] { output().flush(); });
            std::thread([this] { flush_regularly(); }).detach();
        }
    }

    void flush() {
        std::lock_guard lock(mutex_);
        write_pending();
    }

    // Never destroyed: the flusher thread and exit handlers may use it to the very end.
    static Output& output() {
        static auto* const instance = new Output;
        return *instance;
    }

  private:
    void write_pending() {  // with mutex_ held
        if (pending_.empty()) return;
        std::fwrite(pending_.data(), 1, pending_.size(), stderr);
        std::fflush(stderr);
        pending_.clear();
    }

    void flush_regularly() {
        for (;;) {
            std::this_thread::sleep_for(kFlushDelay);
            flush();
        }
    }

    std::mutex mutex_;
    std::string pending_;
    bool flusher_started_ = false;
};

std::string timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  int(millis));
    return text;
}

// Values with spaces, quotes or control characters are quoted so that a line stays one record.
void append_value(std::string& line, std::string_view value) {
    bool plain = !value.empty();
    for (unsigned char c : value) {
        if (c <= ' ' || c == '"' || c == '=' || c == 0x7f) plain = false;
    }
    if (plain) {
        line += value;
        return;
    }
    line += '"';
    for (unsigned char c : value) {
        if (c == '"' || c == '\\') {
            line += '\\';
            line += char(c);
        } else if (c < ' ' || c == 0x7f) {
            line += ' ';
        } else {
            line += char(c);
        }
    }
    line += '"';
}

void write(std::string_view level, std::string_view event, std::initializer_list<Field> fields) {
    std::string line = timestamp();
    line += " level=";
    line += level;
    line += " event=";
    append_value(line, event);
    for (const auto& field : fields) {
        line += ' ';
        line += field.key;
        line += '=';
        append_value(line, field.value);
    }
    line += '\n';
    Output::output().add(line, level != "info");
}

}  // namespace

void info(std::string_view event, std::initializer_list<Field> fields) {
    if (!quiet_mode) write("info", event, fields);
}
void warn(std::string_view event, std::initializer_list<Field> fields) {
    write("warn", event, fields);
}
void error(std::string_view event, std::initializer_list<Field> fields) {
    write("error", event, fields);
}
void set_quiet(bool quiet) { quiet_mode = quiet; }
void flush() { Output::output().flush(); }

}  // namespace logs
