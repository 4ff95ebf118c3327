/*
 * Turns scored days into the JSON of the daily and the final report. Both pass each segment
 * through the same tally, which keeps raw sums and counts and works out rates and means only when
 * asked. The daily report tallies one day and adds advice measured against the plan's passing
 * score. The final report tallies the camp's seven days together, takes the overall score and
 * level from the lifecycle functions, and attaches the comparison of the two sets of figures it is
 * given.
 */
#include "camp/reports.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "camp/lifecycle.h"
#include "camp/patterns/patterns.h"
#include "camp/rounding.h"

namespace camp {

namespace {

using nlohmann::json;

// An empty total gives 0 instead of a division by zero, so "nothing answered" and "nothing right"
// look alike.
double percent(double part, double whole) { return whole > 0 ? round2(part / whole * 100) : 0; }

// Right answers by kind and by pattern, and the trading figures, of a set of scored segments.
struct Tally {
    std::map<std::string, std::pair<int, int>> by_kind;  // kind -> right, total
    std::map<std::string, std::pair<int, int>> by_pattern;
    std::map<std::string, double> score_by_kind;
    // Divisor of the mean return and mean drawdown; it counts segments that carry a trading
    // result, whatever their type says.
    int trading_segments = 0;
    double return_sum = 0;
    double max_drawdown = 0;
    double drawdown_sum = 0;
    double best_return = 0;
    double worst_return = 0;
    // Closed trades as the segments count them, the base of the win rate.
    int sells = 0;
    int wins = 0;
    double won = 0;
    // Sum of the profits that are not positive, so it is zero or negative and needs its absolute
    // value taken before use as a divisor.
    double lost = 0;
    double position_sum = 0;
    // Segments that held a position; the others stay out of the mean.
    int positions = 0;

    // Counts the answer for every segment, then stops unless there is a trading result. The
    // segment must be an object, since `value` throws on other types.
    void add(const json& segment) {
        // A segment without a type is counted as recognition.
        const std::string kind = segment.value("type", "recognition");
        const bool right = segment.value("isCorrect", false);
        auto& k = by_kind[kind];
        k.first += right;
        ++k.second;
        auto& p = by_pattern[segment.value("pattern", "")];
        p.first += right;
        ++p.second;
        score_by_kind[kind] += segment.value("score", 0.0);
        if (!segment.contains("trading")) return;
        const json& t = segment["trading"];
        const double r = t.value("returnRate", 0.0);
        // The first segment sets both extremes. Starting from 0 instead would hide a day of
        // losses: returns of -3 and -1 must give a best of -1, not 0.
        best_return = trading_segments ? std::max(best_return, r) : r;
        worst_return = trading_segments ? std::min(worst_return, r) : r;
        ++trading_segments;
        return_sum += r;
        // The worst single drawdown is kept for display and the sum for the risk score, which uses
        // the mean.
        max_drawdown = std::max(max_drawdown, t.value("maxDrawdown", 0.0));
        drawdown_sum += t.value("maxDrawdown", 0.0);
        sells += t.value("tradeCount", 0);
        wins += t.value("winCount", 0);
        for (const auto& trade : t.value("transactions", json::array())) {
            // Buys realise no profit, so only the remaining transactions feed the profit factor.
            if (trade.value("action", "") == "买入") continue;
            const double profit = trade.value("profit", 0.0);
            (profit > 0 ? won : lost) += profit;
        }
        // Position 0 means nothing was held, and would dilute the average size of the positions
        // taken.
        if (const double p = t.value("avgPositionRatio", 0.0); p > 0) {
            position_sum += p;
            ++positions;
        }
    }
    double accuracy(const std::string& kind) const {
        // Uses find because the method is const and indexing a map would insert the missing kind.
        const auto it = by_kind.find(kind);
        return it == by_kind.end() ? 0 : percent(it->second.first, it->second.second);
    }
    // Pools right answers over every kind except trading, so 8 of 10 and 1 of 5 give 9 of 15, or
    // 60, not the mean of 80 and 20.
    double answered_accuracy() const {
        int right = 0, total = 0;
        for (const auto& [kind, count] : by_kind)
            if (kind != "trading") {
                right += count.first;
                total += count.second;
            }
        return percent(right, total);
    }
    double mean_return() const { return trading_segments ? round2(return_sum / trading_segments) : 0; }
    double win_rate() const { return percent(wins, sells); }
    // Profits of 300 against losses of -120 give 2.5. Profits with no loss have no finite ratio
    // and read 999; neither profit nor loss reads 0.
    double profit_factor() const { return lost != 0 ? round2(won / std::abs(lost)) : won > 0 ? 999 : 0; }
    double mean_position() const { return positions ? round2(position_sum / positions) : 0; }
};

// An unknown key is shown as it stands, so the report still has a label.
std::string name_of(const std::string& key) {
    const auto* pattern = find_pattern(key);
    return pattern ? std::string(pattern->name) : key;
}

Tally tally_of(const json& scored) {
    Tally tally;
    for (const auto& segment : scored.value("segments", json::array())) tally.add(segment);
    return tally;
}

// Besides returning the statistics, appends the names of weak and strong patterns to the caller's
// arrays. Entries follow the map's key order, not the display order of the vocabulary.
json pattern_stats(const Tally& tally, json& weak, json& strong) {
    json stats = json::array();
    for (const auto& [key, count] : tally.by_pattern) {
        const double accuracy = percent(count.first, count.second);
        stats.push_back({{"name", name_of(key)}, {"key", key}, {"accuracy", accuracy},
                         {"correct", count.first}, {"total", count.second}});
        if (accuracy < kWeakBelow) weak.push_back(name_of(key));
        if (accuracy >= kStrongFrom) strong.push_back(name_of(key));
    }
    return stats;
}

double risk_score(const Tally& tally) {
    // Without trading there is no evidence of risk control, so the score is 0, not the 100 that a
    // zero drawdown would earn.
    if (tally.trading_segments == 0) return 0;
    const double drawdown = tally.drawdown_sum / tally.trading_segments;
    // Each point of mean drawdown costs four: 5 % leaves 80, and 25 % or more leaves 0.
    return std::clamp(round2(100 - 4 * drawdown), 0.0, 100.0);
}

}  // namespace

json daily_report(const ScoredDay& day, const json& plan, const ReportHeader& header) {
    const json& scored = day.scored;
    const Tally tally = tally_of(scored);
    json weak = json::array();
    json strong = json::array();
    const json stats = pattern_stats(tally, weak, strong);
    const double score = scored.value("score", 0.0);
    const double max_score = scored.value("maxScore", kDayMaxScore);
    const int count = int(scored.value("segments", json::array()).size());
    // A prediction day is judged on its predictions alone; other modes use the pooled accuracy of
    // all answered segments.
    const double accuracy =
        day.mode == "prediction" ? tally.accuracy("prediction") : tally.answered_accuracy();

    // A braced list made up wholly of pairs that start with a string becomes a JSON object. One
    // entry of another shape would turn the whole list into an array.
    json training = {{"mode", day.mode},
                     {"trainingCount", count},
                     {"totalScore", score},
                     {"finalScore", score},
                     {"maxScore", max_score},
                     {"accuracy", accuracy},
                     {"directionAccuracy", tally.accuracy("prediction")},
                     {"patternStats", stats},
                     {"recognitionScore", round2(tally.score_by_kind.count("recognition") ? tally.score_by_kind.at("recognition") : 0)},
                     {"predictionScore", round2(tally.score_by_kind.count("prediction") ? tally.score_by_kind.at("prediction") : 0)},
                     {"tradingScore", round2(tally.score_by_kind.count("trading") ? tally.score_by_kind.at("trading") : 0)},
                     {"recognitionData", {{"accuracy", tally.accuracy("recognition")}}},
                     {"predictionData", {{"directionAccuracy", tally.accuracy("prediction")}}}};
    if (tally.trading_segments > 0) {
        // Only days with trading carry trading figures: a return rate makes the page a trading one.
        training["returnRate"] = tally.mean_return();
        training["winRate"] = tally.win_rate();
        training["tradeCount"] = tally.sells;
        training["winCount"] = tally.wins;
        training["maxDrawdown"] = tally.max_drawdown;
        // The best segment return of the day, which is negative when every segment lost.
        training["maxProfit"] = tally.best_return;
        training["maxLoss"] = tally.worst_return;
        training["profitFactor"] = tally.profit_factor();
        training["profitLossRatio"] = tally.profit_factor();
        training["avgPositionRatio"] = tally.mean_position();
        training["tradingData"] = {{"winRate", tally.win_rate()}, {"returnRate", tally.mean_return()},
                                   {"maxDrawdown", tally.max_drawdown}, {"profitFactor", tally.profit_factor()}};
    }
    const auto segments = scored.value("segments", json::array());
    // The day is labelled with the stock of its first segment.
    if (!segments.empty()) training["stockName"] = segments[0].value("stockName", "");

    json recommendations = json::array();
    for (const auto& name : weak) recommendations.push_back("重点复习" + name.get<std::string>() + "的形态特征与出现位置");
    // A plan without a numeric passing score falls back to 70. On a null plan `find` returns the
    // end iterator, so that case lands here too.
    const auto passing_field = plan.find("passingScore");
    const double passing =
        passing_field != plan.end() && passing_field->is_number() ? passing_field->get<double>() : 70;
    if (score < passing)
        recommendations.push_back("今日得分未达到及格线" + std::to_string(int(passing)) + "分，建议阅读形态解析后再巩固练习");
    else
        recommendations.push_back("今日训练达标，继续保持");
    // Looks at the worst segment, not the mean: drawdowns of 2 and 16 still trigger this advice.
    if (tally.trading_segments > 0 && tally.max_drawdown > 15)
        recommendations.push_back("交易中回撤偏大，请严格执行止损");

    // Weak patterns take priority, so a losing trading day gets the trading focus only when no
    // pattern was weak.
    std::string focus = "基础能力";
    if (!weak.empty()) focus = "薄弱形态强化";
    else if (tally.trading_segments > 0 && tally.mean_return() <= 0) focus = "交易决策";

    // The weak and strong lists are copied in, while the training object and the recommendations
    // are moved and must not be read afterwards.
    return {{"dailyTraining", std::move(training)},
            {"todayProgress", {{"avgReturn", tally.mean_return()}, {"avgWinRate", tally.win_rate()},
                               {"trainingCount", count}, {"avgPositionRatio", tally.mean_position()}}},
            {"skillUpdates", {{"accuracy", tally.answered_accuracy()},
                              {"patternDiversity", tally.by_pattern.size()},
                              {"weakPatterns", weak},
                              {"strongPatterns", strong},
                              {"riskControl", risk_score(tally)},
                              {"positionManagement", tally.mean_position()},
                              {"focus", focus},
                              {"improvement", score >= passing ? "今日训练达标" : "继续巩固今日内容"}}},
            {"recommendations", std::move(recommendations)},
            {"reportInfo", {{"trainingMode", day.mode}, {"dayNumber", day.day}, {"sessionId", header.session_id}}},
            {"userInfo", {{"nickname", header.nickname}}}};
}

json final_report(const std::vector<ScoredDay>& days, const FiveFigures& before,
                  const FiveFigures& after, const ReportHeader& header) {
    Tally tally;
    std::vector<DaySummary> summaries;
    json curve = json::array();
    json modes = {{"recognition", 0}, {"prediction", 0}, {"trading", 0}, {"comprehensive", 0}};
    double accuracy_sum = 0;
    // Walks the camp's days, not the input, so the curve has seven points in order whatever order
    // the days come in. If a day number occurs twice, the first entry is used.
    for (int d = 1; d <= kCampDays; ++d) {
        const auto it = std::find_if(days.begin(), days.end(), [d](const ScoredDay& s) { return s.day == d; });
        const double score = it == days.end() ? 0 : it->scored.value("score", 0.0);
        curve.push_back({{"day", d}, {"score", score}, {"maxScore", kDayMaxScore}});
        // A missing day keeps its 0 on the curve but adds nothing to the tally, the modes or the
        // daily accuracy.
        if (it == days.end()) continue;
        summaries.push_back({d, true, score});
        for (const auto& segment : it->scored.value("segments", json::array())) tally.add(segment);
        // A mode outside the four listed is left uncounted instead of adding a new key.
        if (modes.contains(it->mode)) modes[it->mode] = modes[it->mode].get<int>() + 1;
        const double count = double(it->scored.value("segments", json::array()).size());
        // Adds the day's own percentage, so days weigh the same whatever their size: 10 of 10 and
        // 1 of 2 average 75, not the 92 of pooled answers.
        accuracy_sum += percent(it->scored.value("correctCount", 0), count);
    }
    // Missing days count as 0 here, unlike in the average daily accuracy, which divides by the
    // days present.
    const double overall = overall_score(summaries);
    const std::string level = level_of(overall);
    // Scales the mean trading score per segment by ten, so 7.5 becomes 75, and clamps the result
    // to the radar's 0 to 100.
    const double trading = tally.trading_segments
                               ? std::clamp(round2(tally.score_by_kind["trading"] / tally.trading_segments * 10), 0.0, 100.0)
                               : 0;
    json achievements = json::array();
    // Counts the distinct days from 1 to 7 that were found, so repeated or out-of-range entries
    // cannot complete the camp.
    if (summaries.size() == std::size_t(kCampDays)) achievements.push_back("完成7天特训营全部训练");
    else achievements.push_back("完成" + std::to_string(summaries.size()) + "天特训营训练");
    achievements.push_back("获得" + level_text(level) + "学员评级");
    if (tally.accuracy("recognition") >= kStrongFrom) achievements.push_back("形态识别准确率达到优秀水平");
    if (tally.trading_segments && tally.mean_return() > 0) achievements.push_back("交易训练实现正收益");

    return {{"finalStats", {{"overallScore", overall},
                            {"level", level},
                            {"levelText", level_text(level) + "学员"},
                            {"totalDays", summaries.size()},
                            {"totalTrades", tally.sells},
                            {"avgDailyAccuracy", summaries.empty() ? 0 : round2(accuracy_sum / double(summaries.size()))}}},
            {"skillRadar", {{"recognition", tally.accuracy("recognition")},
                            {"prediction", tally.accuracy("prediction")},
                            {"trading", trading},
                            {"risk_management", risk_score(tally)}}},
            {"learningCurve", std::move(curve)},
            {"finalAchievements", std::move(achievements)},
            {"reportInfo", {{"trainingModes", modes}, {"sessionId", header.session_id}}},
            {"indicatorComparison", indicator_comparison(before, after)},
            {"userInfo", {{"nickname", header.nickname}}}};
}

}  // namespace camp
