#pragma once

#include <nlohmann/json.hpp>

// Scores a camp day on the service: the user's answers against the answer key kept with the
// issued segments. The client's own `isCorrect` and `score` are never read.
namespace camp {

inline constexpr double kSegmentMaxScore = 10;

// `issued`: the day's segments as issued; `submitted`: the client's `segments`, matched by
// position (missing or unreadable ones score 0). The result: `score`, `maxScore`, `correctCount`
// and per segment `segmentId`, `type`, `pattern`, `patternName`, `stockCode`, `stockName`,
// `userAnswer`, `correctAnswer`, `isCorrect`, `score`, `maxScore`, and for trading `trading`
// (return, drawdown, win rate, profit-loss ratio, position, sells, wins, transactions).
nlohmann::json score_day(const nlohmann::json& issued, const nlohmann::json& submitted);

}  // namespace camp
