#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "camp/day_plan.h"
#include "camp/patterns/patterns.h"

// One camp exercise cut from a stock's bars around a pattern the rules found there.
namespace camp {

struct StockSeries {
    std::string ts_code;
    std::string name;
    std::vector<int> dates;  // YYYYMMDD, ascending
    std::vector<Candle> candles;
    std::vector<std::int64_t> volumes;  // lots
};

struct Find {
    const PatternInfo* pattern = nullptr;
    std::size_t first = 0;
    double clarity = 0;
};

inline constexpr std::size_t kBarsBefore = kHistoryBars;  // the pattern sits at index 20
inline constexpr std::size_t kRecognitionAfter = 10;
inline constexpr std::size_t kOutcomeBars = 5;
inline constexpr std::size_t kTradeBars = 25;
// The five bars after a pattern "rise" when the close ends at least 2 % above the pattern's last
// close, "fall" at least 2 % below, and are "flat" in between.
inline constexpr double kOutcomeBand = 0.02;
inline constexpr double kInitialCapital = 200000;

// Bars a segment of this kind shows after the pattern's last bar.
std::size_t bars_after(SegmentKind kind);

// Every place of the pattern in the series, read the same way by no other pattern, with the
// bars before it and `after` bars past its last one.
std::vector<Find> find_all(const StockSeries& series, const PatternInfo& pattern, std::size_t after);

// "rise", "fall" or "flat" for the five bars after bar `last` (a close of 0 reads "flat").
std::string outcome_after(Candles bars, std::size_t last);

// (highest high − lowest low) / lowest low × 100 over bars from .. to, 2 decimals; 0 without a low.
double amplitude(Candles bars, std::size_t from, std::size_t to);

// The segment as the client reads it, answer key included (Part of what is stored).
nlohmann::json build_segment(const StockSeries& series, const Find& find, SegmentKind kind, int id);

}  // namespace camp
