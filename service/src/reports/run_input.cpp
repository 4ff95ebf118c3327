/*
 * Reads a stored JSON record into a RunInput. The small helpers turn missing or mistyped fields
 * into an empty text, a zero date or no number, so that read_run can judge them in one place. It
 * refuses a record without a stock, a valid date range or a positive investment, while unusable
 * trades are merely dropped. Trades leave here in date order, oldest first.
 */
#include "reports/run_input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/dates.h"

namespace reports {

namespace {

using nlohmann::json;

// Numbers arrive as numbers or as decimal text ("12.50").
std::optional<double> number_of(const json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    double parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be a number: "12.5x" and the empty text are refused. from_chars also
    // accepts "inf" and "nan", hence the check for finite values.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed))
        return std::nullopt;
    return parsed;
}

std::string text_of(const json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

int date_of(const json& object, const char* name) {
    // 0 stands for a date that is absent or does not parse; callers test for it.
    return core::parse_compact_date(text_of(object, name)).value_or(0);
}

std::vector<Goal> goals_of(const json& record) {
    std::vector<Goal> goals;
    const auto list = record.find("selectedTargets");
    if (list == record.end() || !list->is_array()) return goals;
    for (const auto& item : *list) {
        if (!item.is_object()) continue;
        // contains comes first because the const operator[] requires the key to exist.
        const auto value = item.contains("value") ? number_of(item["value"]) : std::nullopt;
        goals.push_back({text_of(item, "title"), text_of(item, "name"), value.value_or(0)});
    }
    return goals;
}

std::vector<Trade> trades_of(const json& record) {
    std::vector<Trade> trades;
    const auto list = record.find("transactions");
    if (list == record.end() || !list->is_array()) return trades;
    for (const auto& item : *list) {
        if (!item.is_object()) continue;
        const int date = date_of(item, "date");
        const auto action = text_of(item, "action");
        const auto shares = item.contains("shares") ? number_of(item["shares"]) : std::nullopt;
        // A trade needs a date, one of the two known actions and a positive number of shares;
        // otherwise it is dropped without failing the run.
        if (!date || (action != "买入" && action != "卖出") || !shares || *shares <= 0) continue;
        const auto ratio = item.contains("ratio") ? number_of(item["ratio"]) : std::nullopt;
        // Shares are rounded to a whole number. The ratio is held between 0 and 1, and an absent
        // one becomes 0.
        trades.push_back({date, action == "买入", std::llround(*shares),
                          std::clamp(ratio.value_or(0), 0.0, 1.0)});
    }
    // Stored newest first; a stable reverse keeps same-day trades in the order they were made.
    std::reverse(trades.begin(), trades.end());
    // Stored as C and B on one day and A the day before, the trades come out as A, B, C; without
    // the reverse they would be A, C, B.
    std::stable_sort(trades.begin(), trades.end(),
                     [](const Trade& a, const Trade& b) { return a.date < b.date; });
    return trades;
}

}  // namespace

core::Result<RunInput> read_run(std::string_view record_json) {
    // With exceptions turned off, malformed JSON yields a discarded value. That is not an object
    // either, so the next line catches both cases.
    const auto record = json::parse(record_json, nullptr, false);
    if (!record.is_object()) return core::Failure{"训练记录无法读取"};
    RunInput run;
    run.session_id = text_of(record, "session_id");
    run.stock_code = text_of(record, "stockCode");
    run.stock_name = text_of(record, "stockName");
    run.start_date = date_of(record, "startDate");
    run.end_date = date_of(record, "endDate");
    const auto investment =
        record.contains("totalInvestment") ? number_of(record["totalInvestment"]) : std::nullopt;
    run.investment = investment.value_or(0);
    // Dates are compact integers, so comparing them as numbers follows the calendar; a run of a
    // single day passes.
    if (run.stock_code.empty() || !run.start_date || !run.end_date || run.end_date < run.start_date)
        return core::Failure{"训练记录缺少标的或时间范围"};
    // The returns are later divided by this amount, so zero cannot pass.
    if (run.investment <= 0) return core::Failure{"训练记录缺少初始资金"};
    run.goals = goals_of(record);
    run.trades = trades_of(record);
    return run;
}

}  // namespace reports
