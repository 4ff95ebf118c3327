/*
 * Scores one camp day by walking the issued segments and pairing each with the submitted answer at
 * the same index. A "trading" segment has its account replayed: its bars and the user's
 * transactions go through read_orders and replay_trades, and the outcome supplies the score. Any
 * other type is a text comparison with the stored answer, worth full points or none. The
 * per-segment results then add up to the day's totals; no state outlives a call.
 */
#include "camp/scoring.h"

#include <cmath>
#include <string>
#include <vector>

#include "camp/trade_replay.h"
#include "core/dates.h"

namespace camp {

namespace {

using nlohmann::json;

std::string text_of(const json& object, const char* name) {
    if (!object.is_object()) return "";
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// A missing or non-numeric field reads as 0. A bar without a close therefore gets price 0, at
// which replay_trades refuses to trade.
double number_of(const json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_number() ? it->get<double>() : 0;
}

json score_trading(const json& segment, const json& answer) {
    std::vector<Candle> candles;
    std::vector<int> dates;
    for (const auto& bar : segment.value("klineData", json::array())) {
        candles.push_back({number_of(bar, "open"), number_of(bar, "high"), number_of(bar, "low"),
                           number_of(bar, "close")});
        // An unreadable date becomes 0 instead of being skipped, because replay_trades returns an
        // all-zero outcome when dates and bars differ in length.
        dates.push_back(core::parse_compact_date(text_of(bar, "trade_date")).value_or(0));
    }
    // Without readable details the list stays empty, so the account never trades and the segment
    // scores 0.
    json transactions = json::array();
    if (answer.is_object() && answer.contains("tradingDetails") && answer["tradingDetails"].is_object())
        transactions = answer["tradingDetails"].value("transactions", json::array());
    const auto outcome =
        replay_trades(candles, dates, std::size_t(number_of(segment, "tradableStartIndex")),
                      read_orders(transactions), number_of(segment, "initialCapital"));
    return {{"returnRate", outcome.return_rate},
            {"maxDrawdown", outcome.max_drawdown},
            {"winRate", outcome.win_rate},
            {"profitLossRatio", outcome.profit_loss_ratio},
            {"avgPositionRatio", outcome.avg_position_ratio},
            {"tradeCount", outcome.sell_count},
            {"winCount", outcome.win_count},
            {"score", outcome.score},
            {"transactions", outcome.transactions}};
}

}  // namespace

json score_day(const json& issued, const json& submitted) {
    json segments = json::array();
    double total = 0;
    int correct_count = 0;
    if (!issued.is_array()) return {{"score", 0}, {"maxScore", 0}, {"correctCount", 0}, {"segments", segments}};
    for (std::size_t i = 0; i < issued.size(); ++i) {
        const json& segment = issued[i];
        // A null answer stands in for a missing one, and the helpers read it as empty text or no
        // trades. Submitted entries beyond the issued ones are ignored.
        const json answer = submitted.is_array() && i < submitted.size() ? submitted[i] : json();
        const std::string type = text_of(segment, "type");
        json scored = {{"segmentId", i},
                       {"type", type},
                       {"pattern", text_of(segment, "pattern")},
                       {"patternName", text_of(segment, "patternName")},
                       {"stockCode", text_of(segment, "stockCode")},
                       {"stockName", text_of(segment, "stockName")},
                       {"correctAnswer", text_of(segment, "correctAnswer")},
                       {"maxScore", kSegmentMaxScore}};
        double score = 0;
        bool correct = false;
        if (type == "trading") {
            scored["trading"] = score_trading(segment, answer);
            score = scored["trading"]["score"].get<double>();
            // Half the points count as correct: a return of 2.5 % scores 5 and passes, 2.49 %
            // scores 4.98 and does not.
            correct = score >= kSegmentMaxScore / 2;
            scored["userAnswer"] = "";
        } else {
            const std::string user_answer = text_of(answer, "userAnswer");
            // The empty check matters when the segment has no readable key: both sides would then
            // be "" and compare equal.
            correct = !user_answer.empty() && user_answer == text_of(segment, "correctAnswer");
            score = correct ? kSegmentMaxScore : 0;
            scored["userAnswer"] = user_answer;
        }
        scored["isCorrect"] = correct;
        scored["score"] = score;
        total += score;
        correct_count += correct ? 1 : 0;
        segments.push_back(std::move(scored));
    }
    // Rounded again because sums of two-decimal doubles can drift in the last digits.
    return {{"score", std::round(total * 100) / 100},
            {"maxScore", double(issued.size()) * kSegmentMaxScore},
            {"correctCount", correct_count},
            {"segments", std::move(segments)}};
}

}  // namespace camp
