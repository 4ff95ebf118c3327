// The generated demo market: deterministic, within the price limits, and shaped like real stocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>

#include "core/dates.h"
#include "importer/csv.h"
#include "importer/layouts.h"
#include "market/demo_bars.h"
#include "market/stock_rules.h"
#include "service_process.h"

namespace service_test {
namespace {

// Checks the generated stocks in two ways: bar by bar against the price limits, and as a group
// against real stocks. For the second, demo_shapes and real_shapes turn their sources into the
// same list of days, shape_of reduces a stock's days to one Shape, and summarise reduces the
// shapes to three figures that can be compared. This day ends both samples, so the two groups
// cover about the same years.
constexpr int kLastDay = 20211231;

// Per stock: spread of daily returns, share of limit-up closes, lag-1 autocorrelation of volume.
struct Shape {
    // The standard deviation of the daily returns.
    double spread = 0;
    int days = 0;
    int limit_ups = 0;
    double volume_autocorrelation = 0;
};

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values,
// 3 for {1, 2, 3, 4}, and it gives 0 for an empty list.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Sums the products of neighbouring deviations from the mean and divides by the sum of squares.
// For {1, 2, 3, 4} the mean is 2.5, the products add up to 1.25 and the squares to 5, giving 0.25.
// The values must not be empty or all equal, since the divisor would then be 0.
double autocorrelation(const std::vector<double>& x) {
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / double(x.size());
    double top = 0, bottom = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        bottom += (x[i] - mean) * (x[i] - mean);
        if (i + 1 < x.size()) top += (x[i] - mean) * (x[i + 1] - mean);
    }
    return top / bottom;
}

struct Day {
    int date;
    // Prices are whole numbers, so the test for a limit-up close needs no tolerance.
    std::int64_t previous_close, close;
    double volume;
    bool st;
};

// Needs at least one day and previous closes above zero; the callers pass in more than 250 days.
Shape shape_of(const std::string& code, const std::vector<Day>& days) {
    Shape shape;
    std::vector<double> returns, volumes;
    for (const auto& day : days) {
        // Converted before dividing, since whole-number division would drop the fraction that is
        // the return.
        returns.push_back(double(day.close) / double(day.previous_close) - 1);
        volumes.push_back(day.volume);
        // Asked for day by day, because the rate depends on the date and on whether the name
        // carried ST then.
        const double rate = market::limit_rate(code, day.st, day.date);
        if (day.close >= market::limit_up_price(day.previous_close, rate)) ++shape.limit_ups;
    }
    const double mean =
        std::accumulate(returns.begin(), returns.end(), 0.0) / double(returns.size());
    double sum = 0;
    for (double r : returns) sum += (r - mean) * (r - mean);
    shape.spread = std::sqrt(sum / double(returns.size()));
    shape.days = int(days.size());
    shape.volume_autocorrelation = autocorrelation(volumes);
    return shape;
}

struct Summary {
    double spread, limit_up_share, volume_autocorrelation;
};

// Spread and autocorrelation are medians over stocks, so a few odd ones hardly move them. The
// limit-up share is pooled over days: 2 in 400 and 8 in 600 give 10 in 1000, or 0.01, and longer
// histories weigh more.
Summary summarise(const std::vector<Shape>& shapes) {
    std::vector<double> spreads, autocorrelations;
    double days = 0, limit_ups = 0;
    for (const auto& s : shapes) {
        spreads.push_back(s.spread);
        autocorrelations.push_back(s.volume_autocorrelation);
        days += s.days;
        limit_ups += s.limit_ups;
    }
    return {median(spreads), limit_ups / days, median(autocorrelations)};
}

std::vector<Shape> demo_shapes() {
    const auto stocks = market::demo_universe(300, 20060104);
    const auto moves = market::demo_market_moves(kLastDay);
    std::vector<Shape> shapes;
    for (const auto& stock : stocks) {
        const auto series = market::demo_series(stock, moves, kLastDay);
        std::vector<Day> days;
        // Starts at the second bar, since a day takes its previous close from the bar before it.
        for (std::size_t i = 1; i < series.bars.size(); ++i) {
            const auto& bar = series.bars[i];
            days.push_back({bar.date, series.bars[i - 1].close, bar.close, double(bar.volume),
                            market::is_st_name(market::demo_name_on(stock, bar.date))});
        }
        // Stocks with 250 days or fewer are left out here and in real_shapes alike, so short
        // histories sway neither group.
        if (days.size() > 250) shapes.push_back(shape_of(stock.ts_code, days));
    }
    return shapes;
}

std::vector<Shape> real_shapes() {
    std::vector<Shape> shapes;
    for (const auto& entry :
         std::filesystem::directory_iterator(shared_data_dir() / "a-share-daily")) {
        // The stock is known by its file name; files whose name gives no code are passed over.
        const auto code = market::normalize_ts_code(entry.path().stem().string());
        if (!code) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        std::vector<Day> days;
        const auto lines = importer::csv_lines(text);
        for (std::size_t i = 2; i < lines.size(); ++i) {
            const auto f = importer::split_csv_line(lines[i].text);
            const auto date = core::parse_dashed_date(f[2]);
            const auto close = importer::parse_price(f[6]);
            const auto previous = importer::parse_price(f[7]);
            // A row with an unreadable date or price is dropped, as are days outside the compared
            // years.
            if (!date || *date < 20060101 || *date > kLastDay || !close || !previous) continue;
            // The previous close comes from the file and not from the row before, so an
            // ex-dividend drop is not taken for a loss.
            days.push_back({*date, *previous, *close, std::stod(f[8]), market::is_st_name(f[1])});
        }
        if (days.size() > 250) shapes.push_back(shape_of(*code, days));
    }
    return shapes;
}

TEST(DemoMarket, IsTheSameEveryTimeAndKeepsEveryBarWithinItsLimits) {
    const auto stocks = market::demo_universe(60, 20150101);
    const auto moves = market::demo_market_moves(20241231);
    for (const auto& stock : stocks) {
        const auto series = market::demo_series(stock, moves, 20241231);
        const auto again = market::demo_series(stock, moves, 20241231);
        // The sizes must agree before one index is used on both series.
        ASSERT_EQ(series.bars.size(), again.bars.size());
        for (std::size_t i = 0; i < series.bars.size(); ++i) {
            const auto& bar = series.bars[i];
            ASSERT_EQ(bar.close, again.bars[i].close) << stock.ts_code;
            ASSERT_TRUE(bar.low <= std::min(bar.open, bar.close) &&
                        bar.high >= std::max(bar.open, bar.close));
            ASSERT_GE(bar.low, 10);
            // The first bar has no close before it, so no limits can be worked out for it.
            if (i == 0) continue;
            const auto previous = series.bars[i - 1].close;
            const bool st = market::is_st_name(market::demo_name_on(stock, bar.date));
            const double rate = market::limit_rate(stock.ts_code, st, bar.date);
            // High and low are enough: open and close were shown above to lie between them.
            EXPECT_LE(bar.high, market::limit_up_price(previous, rate))
                << stock.ts_code << " " << bar.date;
            EXPECT_GE(bar.low, market::limit_down_price(previous, rate))
                << stock.ts_code << " " << bar.date;
        }
    }
}

TEST(DemoMarket, LooksLikeRealStocksInSpreadLimitUpsAndVolume) {
    if (!shared_data_present()) GTEST_SKIP() << "real data not found at " << shared_data_dir();
    const Summary demo = summarise(demo_shapes());
    const Summary real = summarise(real_shapes());
    std::printf("daily return spread: demo %.4f real %.4f\n", demo.spread, real.spread);
    std::printf("limit-up share:      demo %.4f real %.4f\n", demo.limit_up_share,
                real.limit_up_share);
    std::printf("volume lag-1 corr.:  demo %.3f real %.3f\n", demo.volume_autocorrelation,
                real.volume_autocorrelation);
    // The ratio may lie between 0.7 and 1.3, so a real spread of 0.030 allows a demo spread from
    // 0.021 to 0.039.
    EXPECT_NEAR(demo.spread / real.spread, 1.0, 0.3);
    // Limit-up closes are a small share of the days, so a factor of two either way is allowed.
    EXPECT_GT(demo.limit_up_share, real.limit_up_share / 2);
    EXPECT_LT(demo.limit_up_share, real.limit_up_share * 2);
    EXPECT_NEAR(demo.volume_autocorrelation, real.volume_autocorrelation, 0.12);
}

}  // namespace
}  // namespace service_test
