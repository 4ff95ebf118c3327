/*
 * Boils two kinds of stored results, record-book entries and scored camp trading segments, down to
 * the same five averages and then compares two such sets. Both collectors push values into running
 * means, leave out those that do not count, and fall back to a default when a mean stayed empty.
 * Both comparison functions walk one indicator table and ask one verdict function whether a change
 * is good, since a lower drawdown is a gain and position has a goal instead of a direction.
 * Averages leave the collectors already rounded to two decimals.
 */
#include "camp/figures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace camp {

namespace {

using nlohmann::json;

// Bounds what one run or segment with hardly any losses can add to the mean ratio; 40 counts as
// 10.
constexpr double kRatioCap = 10;
constexpr double kPositionGoal = 55;  // the middle of the 40–70 % band the camp recommends

// Halves round away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13.
double round2(double value) { return std::round(value * 100) / 100; }

// A number, or text that reads as one; missing reads as `missing`, anything else as nothing.
std::optional<double> decimal(const json& record, const char* name, std::optional<double> missing) {
    const auto it = record.find(name);
    if (it == record.end() || it->is_null()) return missing;
    if (it->is_number()) return it->get<double>();
    // A boolean, array or object gives nothing, so the caller skips it instead of averaging in a
    // 0.
    if (!it->is_string()) return std::nullopt;
    const auto text = it->get<std::string>();
    double value = 0;
    // from_chars reads the longest numeric prefix and ignores the locale, so "12.5%" gives 12.5.
    // Leading spaces or a plus sign make it fail.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

struct Mean {
    double sum = 0;
    int n = 0;
    void add(double v) {
        sum += v;
        ++n;
    }
    // An empty mean returns `none` as given, which also avoids dividing by zero.
    double value(double none) const { return n ? round2(sum / n) : none; }
};

// One row serves both outputs, which name the same figure differently ("avgWinRate" and
// "winRate"). The member pointer lets one loop read that figure from the before set and the after
// set.
struct Indicator {
    const char* comparison_key;
    const char* indicator_key;
    const char* name;
    const char* unit;
    double FiveFigures::*field;
    int better;  // +1 higher is better, −1 lower is better, 0 nearer the goal is better
};

// Row order is the order of the report's indicator array. The summary text counts on five rows, so
// adding or removing one means changing that text and its subtraction too.
constexpr Indicator kIndicators[] = {
    {"avgReturn", "avgReturn", "绝对收益", "%", &FiveFigures::avg_return, 1},
    {"avgWinRate", "winRate", "交易胜率", "%", &FiveFigures::avg_win_rate, 1},
    {"avgMaxDrawdown", "maxDrawdown", "最大回撤", "%", &FiveFigures::avg_max_drawdown, -1},
    {"avgProfitLossRatio", "profitLossRatio", "盈亏比", "", &FiveFigures::avg_profit_loss_ratio, 1},
    {"avgPositionRatio", "positionRatio", "仓位管理", "%", &FiveFigures::avg_position_ratio, 0},
};

// +1 improved, −1 declined, 0 unchanged.
int verdict(const Indicator& indicator, double before, double after) {
    // Compares what the reader sees: 1.001 and 1.004 both show as 1.00 and count as unchanged.
    if (round2(after) == round2(before)) return 0;
    if (indicator.better == 0) {
        // Positive when the position moved closer to 55: from 80 to 60 the distance shrinks from
        // 25 to 5, an improvement, while 50 to 60 stays 5 away and is unchanged.
        const double gain = std::abs(before - kPositionGoal) - std::abs(after - kPositionGoal);
        return gain > 0 ? 1 : gain < 0 ? -1 : 0;
    }
    // Equal when the move goes the wanted way: a drawdown from 8 to 5 did not rise and should not,
    // so false == false gives +1.
    return (after > before) == (indicator.better > 0) ? 1 : -1;
}

std::string signed_text(double value, const char* unit) {
    char buffer[32];
    // The unit goes in as an argument because a bare "%" in the format would start a conversion. A
    // change of 3.2 gives "+3.20%".
    std::snprintf(buffer, sizeof buffer, "%+.2f%s", value, unit);
    return buffer;
}

}  // namespace

FiveFigures figures_of_records(const std::vector<json>& records) {
    Mean ret, win, drawdown, ratio, position;
    for (const auto& record : records) {
        if (!record.is_object()) continue;
        // In these three means a missing or null field counts as 0, while unreadable text adds
        // nothing to either the sum or the divisor.
        if (auto v = decimal(record, "totalReturnRate", 0.0)) ret.add(*v);
        if (auto v = decimal(record, "winRate", 0.0)) win.add(*v);
        if (auto v = decimal(record, "maxDrawdown", 0.0)) drawdown.add(*v);
        const auto pl = record.find("profitLossRatio");
        // This text holds no number, so it has to be matched before the numeric branch, which
        // would drop it.
        if (pl != record.end() && pl->is_string() && pl->get<std::string>() == "全胜") {
            ratio.add(kRatioCap);
        } else if (auto v = decimal(record, "profitLossRatio", 0.0); v && *v > 0) {
            ratio.add(std::min(*v, kRatioCap));
        }
        // Positions are averaged per transaction over all records, so a record with many trades
        // weighs more. A ratio of 0.4 adds 40.
        const auto trades = record.find("transactions");
        if (trades != record.end() && trades->is_array())
            for (const auto& trade : *trades)
                if (trade.is_object())
                    if (auto r = decimal(trade, "ratio", std::nullopt); r && *r > 0) position.add(100 * *r);
    }
    FiveFigures figures;
    figures.count = int(records.size());
    figures.avg_return = ret.value(0);
    figures.avg_win_rate = win.value(0);
    figures.avg_max_drawdown = drawdown.value(0);
    figures.avg_profit_loss_ratio = ratio.value(0);
    figures.avg_position_ratio = position.value(50);
    return figures;
}

// Each day must be a JSON object; `value` throws on another type, and also when a field has an
// incompatible type.
FiveFigures figures_of_camp_trading(const std::vector<json>& scored_days) {
    Mean ret, win, drawdown, ratio, position;
    int count = 0;
    for (const auto& day : scored_days) {
        for (const auto& segment : day.value("segments", json::array())) {
            if (!segment.contains("trading")) continue;
            const json& t = segment["trading"];
            ++count;
            ret.add(t.value("returnRate", 0.0));
            drawdown.add(t.value("maxDrawdown", 0.0));
            // A segment with no counted trade has no win rate to speak of, and adding its 0 would
            // pull the mean down.
            if (t.value("tradeCount", 0) > 0) win.add(t.value("winRate", 0.0));
            if (const double pl = t.value("profitLossRatio", 0.0); pl > 0) ratio.add(std::min(pl, kRatioCap));
            // Already a percentage here, unlike the fractions in the transaction records, so it is
            // not scaled.
            if (const double p = t.value("avgPositionRatio", 0.0); p > 0) position.add(p);
        }
    }
    FiveFigures figures;
    figures.count = count;
    figures.avg_return = ret.value(0);
    figures.avg_win_rate = win.value(0);
    figures.avg_max_drawdown = drawdown.value(0);
    figures.avg_profit_loss_ratio = ratio.value(0);
    figures.avg_position_ratio = position.value(50);
    return figures;
}

json comparison_json(const FiveFigures& before, const FiveFigures& after) {
    json comparison = json::object();
    int improved = 0, declined = 0;
    for (const auto& indicator : kIndicators) {
        const double b = before.*indicator.field;
        const double a = after.*indicator.field;
        // The improvement is plainly after minus before: a drawdown from 8 to 5 shows -3 although
        // the summary counts it as improved.
        comparison[indicator.comparison_key] = {{"before", round2(b)}, {"after", round2(a)}, {"improvement", round2(a - b)}};
        const int v = verdict(indicator, b, a);
        improved += v > 0;
        declined += v < 0;
    }
    comparison["summary"] = "与训练前相比，5项核心指标中" + std::to_string(improved) + "项改善、" +
                            std::to_string(declined) + "项回落、" +
                            std::to_string(5 - improved - declined) + "项持平。";
    return comparison;
}

json indicator_comparison(const FiveFigures& before, const FiveFigures& after) {
    json indicators = json::array();
    int counts[3] = {0, 0, 0};  // declined, unchanged, improved
    for (const auto& indicator : kIndicators) {
        // Rounding first makes the change equal the difference of the two figures shown beside it.
        const double b = round2(before.*indicator.field);
        const double a = round2(after.*indicator.field);
        const double change = round2(a - b);
        indicators.push_back({{"key", indicator.indicator_key},
                              {"name", indicator.name},
                              {"before", b},
                              {"after", a},
                              {"change", change},
                              {"changeText", signed_text(change, indicator.unit)},
                              {"changeDirection", change > 0 ? "up" : change < 0 ? "down" : "flat"},
                              {"unit", indicator.unit}});
        // Shifts the verdict -1, 0 or +1 to index 0, 1 or 2. The direction above follows the sign
        // alone, so a falling drawdown is "down" and still counted as improved.
        ++counts[verdict(indicator, b, a) + 1];
    }
    return {{"indicators", std::move(indicators)},
            {"summary", {{"improvedCount", counts[2]}, {"declinedCount", counts[0]}, {"unchangedCount", counts[1]}}}};
}

}  // namespace camp
