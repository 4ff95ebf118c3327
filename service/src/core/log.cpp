#include "core/log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace logs {

namespace {

std::mutex output_mutex;
std::atomic<bool> quiet_mode{false};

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
    std::lock_guard lock(output_mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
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

}  // namespace logs
