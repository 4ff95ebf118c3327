/*
 * Runs the notice and feedback commands against the SQLite store. run_content_command() opens the
 * store and picks a helper by command and action; the helper checks its arguments, touches the
 * store, and returns the exit code. Refused input gives 1 with a message on err, an unknown usage
 * gives 2 with the usage text, and results go to out. Text for a new notice must pass fits()
 * before it is stored. Times are turned into China time by china_time(), both when a notice is
 * stored and when feedback is listed.
 */
#include "app/content_command.h"

#include <charconv>
#include <ctime>
#include <nlohmann/json.hpp>

#include "core/log.h"
#include "core/text.h"
#include "core/visible_text.h"
#include "store/store.h"
#include "store/store_error.h"

namespace app {

namespace {

using Args = std::vector<std::string>;

// Limits are inclusive and compared with core::utf8_length(), not the byte count, so a title of
// exactly 64 passes and one of 65 is refused.
constexpr std::size_t kLongestTitle = 64;
constexpr std::size_t kLongestSummary = 200;
constexpr std::size_t kLongestContent = 5000;

// Notices carry the time in China, where the users are, whatever the machine's zone.
std::string china_time(std::time_t now) {
    // Shifting by 8 hours and then formatting as UTC gives the China clock without touching the
    // process's time zone: now = 0 becomes "1970-01-01 08:00:00".
    const std::time_t shifted = now + 8 * 3600;
    std::tm parts{};
    gmtime_r(&shifted, &parts);
    // The format yields 19 characters, so 20 leaves room for the terminating zero; a longer format
    // needs a larger buffer.
    char text[20];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// Text every reader sees as written: valid, visible, within its length. Line breaks are kept in
// the content only.
bool fits(const std::string& text, std::size_t longest, bool multi_line) {
    // The encoding is checked first, so the length is taken of valid UTF-8. Text that is blank
    // after trimming is refused.
    if (!core::is_valid_utf8(text) || core::trim(text).empty() ||
        core::utf8_length(text) > longest) {
        return false;
    }
    if (!multi_line) return core::is_visible_text(text);
    std::size_t start = 0;
    // The bound is <= so that a last line, even an empty one, ends the loop cleanly. "a\n\nb"
    // gives the lines "a", "" and "b", then start becomes 5, past the size of 4. Blank lines are
    // allowed between visible ones.
    while (start <= text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        auto line = std::string(core::trim(text.substr(start, end - start)));
        if (!line.empty() && !core::is_visible_text(line)) return false;
        start = end + 1;
    }
    return true;
}

void print_line(std::FILE* out, const nlohmann::ordered_json& value) {
    // Compact output escapes line breaks inside strings, which keeps an object on one line. The
    // replace handler swaps invalid UTF-8 for a replacement character; the default would throw an
    // exception that run_content_command() does not catch.
    std::fprintf(out, "%s\n",
                 value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

int add_notice(store::ContentStore& content, const Args& args, std::FILE* out, std::FILE* err) {
    store::Notice notice;
    std::vector<std::string> texts;
    // args[0] is the action itself, so texts start at 1. --important may stand before, between or
    // after them.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--important") {
            notice.important = true;
        } else {
            texts.push_back(args[i]);
        }
    }
    if (texts.size() != 3) {
        std::fputs("notice add: 需要标题、摘要和正文三段文字\n", err);
        return 1;
    }
    notice.title = texts[0];
    notice.summary = texts[1];
    notice.content = texts[2];
    if (!fits(notice.title, kLongestTitle, false)) {
        std::fprintf(err, "notice add: 标题需为1到%zu个可见字符\n", kLongestTitle);
        return 1;
    }
    if (!fits(notice.summary, kLongestSummary, false)) {
        std::fprintf(err, "notice add: 摘要需为1到%zu个可见字符\n", kLongestSummary);
        return 1;
    }
    if (!fits(notice.content, kLongestContent, true)) {
        std::fprintf(err, "notice add: 正文需为1到%zu个可见字符\n", kLongestContent);
        return 1;
    }
    notice.created_at = china_time(std::time(nullptr));
    std::fprintf(out, "%lld\n", static_cast<long long>(content.add_notice(notice)));
    return 0;
}

int list_notices(store::ContentStore& content, std::FILE* out) {
    for (const auto& notice : content.notices()) {
        print_line(out, {{"id", notice.id},
                         {"created_at", notice.created_at},
                         {"important", notice.important},
                         {"title", notice.title},
                         {"summary", notice.summary},
                         {"content", notice.content}});
    }
    return 0;
}

int remove_notice(store::ContentStore& content, const Args& args, std::FILE* err) {
    std::int64_t id = 0;
    const auto& text = args.size() == 2 ? args[1] : std::string();
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The number must fill the whole argument: "12x" stops early and an oversized value sets ec,
    // and both are refused before the store is asked to remove anything.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        std::fputs("notice remove: 需要一个通知编号\n", err);
        return 1;
    }
    if (!content.remove_notice(id)) {
        std::fprintf(err, "notice remove: 没有编号为 %lld 的通知\n", static_cast<long long>(id));
        return 1;
    }
    return 0;
}

int list_feedback(store::ContentStore& content, std::FILE* out) {
    for (const auto& feedback : content.feedback_list()) {
        // With exceptions turned off, malformed JSON comes back as a discarded value, and the
        // entry is then listed with an empty images array.
        auto images = nlohmann::ordered_json::parse(feedback.images_json, nullptr, false);
        print_line(out,
                   {{"id", feedback.id},
                    {"created_at", china_time(feedback.created_at)},
                    {"userid", feedback.userid},
                    {"type", feedback.type},
                    {"text", feedback.text},
                    {"images", images.is_discarded() ? nlohmann::ordered_json::array() : images}});
    }
    return 0;
}

}  // namespace

int run_content_command(const ServiceSettings& settings, std::FILE* out, std::FILE* err) {
    logs::set_quiet(true);
    const Args& args = settings.command_args;
    const std::string action = args.empty() ? "" : args[0];
    try {
        store::Store store = store::open_sqlite_store(settings.database);
        auto& content = *store.content;
        if (settings.command == "notice") {
            if (action == "add") return add_notice(content, args, out, err);
            if (action == "list" && args.size() == 1) return list_notices(content, out);
            if (action == "remove") return remove_notice(content, args, err);
        } else if (action == "list" && args.size() == 1) {
            return list_feedback(content, out);
        }
        std::fprintf(err, "%s: 未知的用法\n\n%s", settings.command.c_str(), usage_text().c_str());
        return 2;
    } catch (const store::StoreError& error) {
        std::fprintf(err, "%s: 数据库错误：%s\n", settings.command.c_str(), error.what());
        return 1;
    }
}

}  // namespace app
