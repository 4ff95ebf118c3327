/*
 * Finds candle patterns in a stock's history and turns a find into the JSON of one exercise.
 * find_all yields only places with enough bars on both sides, and build_segment relies on that: it
 * cuts the window without checking it again. Positions in a Find count from the start of the
 * series, those in the JSON from the start of the window.
 */
#include "camp/exercises.h"

#include <algorithm>
#include <cmath>

#include "core/dates.h"

namespace camp {

namespace {

using nlohmann::json;

double round2(double value) { return std::round(value * 100) / 100; }

json bar_json(const StockSeries& series, std::size_t i) {
    const Candle& c = series.candles[i];
    const auto volume = series.volumes[i];
    // Turnover is not stored: the close times the volume stands in for it.
    return {{"trade_date", core::format_compact(series.dates[i])},
            {"open", round2(c.open)},
            {"high", round2(c.high)},
            {"low", round2(c.low)},
            {"close", round2(c.close)},
            {"vol", volume},
            {"amount", std::round(c.close * double(volume) * 100)}};
}

// Both ends are included, so from 5 to 7 gives three bars.
json bars_json(const StockSeries& series, std::size_t from, std::size_t to) {
    json bars = json::array();
    for (std::size_t i = from; i <= to; ++i) bars.push_back(bar_json(series, i));
    return bars;
}

}  // namespace

std::size_t bars_after(SegmentKind kind) {
    switch (kind) {
        case SegmentKind::prediction: return kOutcomeBars;
        case SegmentKind::trading: return kTradeBars;
        default: return kRecognitionAfter;
    }
}

std::vector<Find> find_all(const StockSeries& series, const PatternInfo& pattern, std::size_t after) {
    std::vector<Find> finds;
    const Candles bars(series.candles);
    const std::size_t span = pattern.length + after;
    if (bars.size() < kBarsBefore + span) return finds;
    // The window must end inside the series: with 100 bars, a pattern of 3 and 5 bars after it,
    // the last start allowed is 92.
    for (std::size_t first = kBarsBefore; first + span <= bars.size(); ++first) {
        const auto clarity = pattern.rule(bars, first);
        if (clarity && is_unambiguous(pattern, bars, first)) finds.push_back({&pattern, first, *clarity});
    }
    return finds;
}

std::string outcome_after(Candles bars, std::size_t last) {
    // Too few bars afterwards, or a last close of zero or less, counts as flat.
    if (last + kOutcomeBars >= bars.size() || bars[last].close <= 0) return "flat";
    const double change = (bars[last + kOutcomeBars].close - bars[last].close) / bars[last].close;
    constexpr double kEpsilon = 1e-9;  // 10.00 to 10.20 is 2 % exactly, whatever the binary sum says
    if (change >= kOutcomeBand - kEpsilon) return "rise";
    if (change <= -kOutcomeBand + kEpsilon) return "fall";
    return "flat";
}

// The spread between the highest high and the lowest low, as a percentage of the low: 11 and 10
// give 10. Both ends count; a range outside the bars or a low of zero or less gives 0.
double amplitude(Candles bars, std::size_t from, std::size_t to) {
    if (from > to || to >= bars.size()) return 0;
    double high = bars[from].high;
    double low = bars[from].low;
    for (std::size_t i = from; i <= to; ++i) {
        high = std::max(high, bars[i].high);
        low = std::min(low, bars[i].low);
    }
    return low > 0 ? round2((high - low) / low * 100) : 0;
}

json build_segment(const StockSeries& series, const Find& find, SegmentKind kind, int id) {
    const PatternInfo& pattern = *find.pattern;
    // find.first must be at least kBarsBefore, or this unsigned subtraction wraps; find_all starts
    // its search there.
    const std::size_t from = find.first - kBarsBefore;
    const std::size_t last = find.first + pattern.length - 1;
    // Sure to lie inside the series only if find_all was given the bars_after of this same kind.
    const std::size_t to = last + bars_after(kind);
    const std::size_t pattern_index = kBarsBefore;
    const std::size_t last_index = last - from;
    const std::string type(kind_name(kind));

    // type and phase carry one value, as do pattern and patternType, so change them together.
    json segment = {{"segmentId", id},
                    {"type", type},
                    {"phase", type},
                    {"pattern", pattern.key},
                    {"patternType", pattern.key},
                    {"patternName", pattern.name},
                    {"patternIndex", pattern_index},
                    {"patternLength", pattern.length},
                    {"confidence", confidence_of(find.clarity)},
                    {"stockCode", series.ts_code},
                    {"stockName", series.name},
                    {"startDate", core::format_compact(series.dates[from])},
                    {"endDate", core::format_compact(series.dates[to])}};
    const json full = bars_json(series, from, to);
    if (kind == SegmentKind::prediction) {
        // Only the bars up to the pattern before the answer; the five after it reveal it.
        segment["klineData"] = bars_json(series, from, last);
        segment["fullKlineData"] = full;
        // The last position in klineData, and the bar whose close the answer is measured from.
        segment["displayEndIndex"] = last_index;
        segment["correctAnswer"] = outcome_after(Candles(series.candles), last);
        return segment;
    }
    segment["klineData"] = full;
    segment["fullKlineData"] = full;
    segment["correctAnswer"] = pattern.key;
    if (kind == SegmentKind::trading) {
        const std::size_t end_index = to - from;
        // Trading opens on the pattern's last bar, not the one after it, and runs to the end of
        // the window.
        segment["tradableStartIndex"] = last_index;
        segment["tradableEndIndex"] = end_index;
        segment["initialCapital"] = kInitialCapital;
        segment["rules"] = {{"stopLossRate", -5}, {"stopProfitRate", 10}};
        // The same two rates as in rules above; keep the pairs equal.
        segment["stopLossRate"] = -5;
        segment["stopProfitRate"] = 10;
        segment["scoring"] = {{"scorePerProfit", 2}, {"maxScorePerTrade", 10}};
        // Only the bars after the pattern count, so earlier swings do not raise it.
        segment["maxAmplitude"] = amplitude(Candles(series.candles), last + 1, to);
    }
    return segment;
}

}  // namespace camp
