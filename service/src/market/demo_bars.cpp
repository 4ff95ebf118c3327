/*
 * Generates made-up but repeatable daily bars. demo_market_moves draws one common return per
 * trading day, and demo_series adds each stock's own noise, news jumps and a pull towards an
 * anchor, then holds the result within the day's price limits. Each close, once rounded, is the
 * base of the next day. Both random streams start from fixed seeds, so adding, removing or
 * reordering a draw changes all the bars that follow and breaks the join with bars generated
 * before.
 */
#include "market/demo_bars.h"

#include <algorithm>
#include <cmath>

#include "market/calendar.h"
#include "market/demo_random.h"
#include "market/stock_rules.h"

namespace market {

namespace {

// Moving this date shifts the draws of every later day.
constexpr int kMarketStart = 20050104;

// A volatility that clusters: calm and nervous spells, as in real markets (GARCH(1,1)).
class Clustered {
  public:
    explicit Clustered(double long_run) : long_run_(long_run), variance_(long_run * long_run) {}
    double spread() const { return std::sqrt(variance_); }
    void observe(double move) {
        // With a long-run spread of 0.02, a move of 0.06 raises the variance from 0.0004 to
        // 0.000656, a spread of about 0.026.
        variance_ = kWeightLongRun * long_run_ * long_run_ + kWeightShock * move * move +
                    kWeightPersist * variance_;
    }

  private:
    static constexpr double kWeightShock = 0.08;
    static constexpr double kWeightPersist = 0.90;
    // The three weights sum to 1, so the variance settles around the square of the long-run
    // spread.
    static constexpr double kWeightLongRun = 1 - kWeightShock - kWeightPersist;
    double long_run_;
    double variance_;
};

// Rounds to whole fen first: 10.456 yuan becomes 1046 fen, then 10460 thousandths.
std::int64_t to_thousandths(double yuan) { return std::int64_t(std::llround(yuan * 100.0)) * 10; }

bool in_st(const DemoStock& stock, int date) {
    for (const auto& period : stock.st_periods) {
        if (date >= period.first_date && date <= period.last_date) return true;
    }
    return false;
}

}  // namespace

std::string demo_name_on(const DemoStock& stock, int date) {
    for (const auto& period : stock.st_periods) {
        if (date >= period.first_date && date <= period.last_date) {
            return (period.starred ? "*ST" : "ST") + stock.name;
        }
    }
    return stock.name;
}

MarketMoves demo_market_moves(int last_date) {
    MarketMoves market;
    market.days = trading_days(kMarketStart, last_date);
    DemoRandom random(0x3A12E7ULL);
    Clustered spread(0.013);
    double drift = 0;
    int regime_left = 0;
    for (std::size_t i = 0; i < market.days.size(); ++i) {
        // Starting at zero makes the first day draw a spell. A count of 40 covers the day of the
        // draw and 40 more.
        if (regime_left-- <= 0) {
            // Bull, bear and sideways spells of two to ten months.
            const double roll = random.uniform();
            drift = roll < 0.3 ? 0.0012 : roll < 0.55 ? -0.001 : 0.0;
            regime_left = 40 + random.below(160);
        }
        const double move = drift + spread.spread() * random.fat_tailed();
        // The spread learns from the move before it is clamped, so an extreme day still makes the
        // following days nervous.
        spread.observe(move);
        market.returns.push_back(std::clamp(move, -0.09, 0.09));
    }
    return market;
}

DemoSeries demo_series(const DemoStock& stock, const MarketMoves& market, int last_date) {
    DemoSeries series;
    DemoRandom random(seed_of(stock.ts_code));
    Clustered spread(stock.volatility);
    // The first trading day on or after the listing; a stock listed before the market start begins
    // with the first market day.
    const auto first = std::lower_bound(market.days.begin(), market.days.end(), stock.listed);
    double previous = stock.start_price;
    const double anchor_start = std::log(stock.start_price);
    double volume_mood = 0;
    bool limit_up_yesterday = false;
    std::size_t age = 0;
    for (auto day = first; day != market.days.end() && *day <= last_date; ++day, ++age) {
        const int date = *day;
        const bool st = in_st(stock, date);
        const double rate = limit_rate(stock.ts_code, st, date);
        const std::int64_t previous_close = to_thousandths(previous);
        const double up = double(limit_up_price(previous_close, rate)) / 1000.0;
        const double down = double(limit_down_price(previous_close, rate)) / 1000.0;

        // News days: sharp moves that often run on after a limit-up close.
        double jump = 0;
        const double jump_chance = limit_up_yesterday ? 0.5 : 0.026;
        if (random.chance(jump_chance)) {
            // After a limit-up close a jump can only go up.
            const bool rising = limit_up_yesterday || random.chance(0.62);
            jump = (rising ? 1 : -1) * random.uniform(0.05, 0.13);
        }
        // A slow pull towards a rising anchor keeps prices within sensible bounds.
        const double anchor = anchor_start + 0.00012 * double(age);
        // In logarithms, so the pull is proportional: at twice the anchor price it is about
        // -0.0028 a day.
        const double pull = -0.004 * (std::log(previous) - anchor);
        const double own = spread.spread() * (st ? 1.2 : 1.0) * random.fat_tailed();
        const double market_move = market.returns[std::size_t(day - market.days.begin())];
        const double move = stock.beta * market_move + own + jump + pull;
        // Only the stock's own noise feeds its spread; market moves, jumps and the pull stay out.
        spread.observe(own);

        double close = std::clamp(previous * (1 + move), down, std::max(up, down + 0.01));
        // A floor of one fen keeps the next day's logarithm finite and its division by the
        // previous close valid.
        close = std::max(close, 0.01);
        const bool sealed = limit_up_yesterday && jump > 0 && random.chance(0.45);
        double open = std::clamp(
            previous * (1 + 0.3 * move + 0.3 * stock.volatility * random.normal()), down, up);
        double high =
            std::max(open, close) * (1 + std::abs(random.normal()) * 0.45 * stock.volatility);
        double low =
            std::min(open, close) * (1 - std::abs(random.normal()) * 0.45 * stock.volatility);
        high = std::min(high, up);
        low = std::max(low, down);
        if (sealed) open = high = low = close = up;  // a one-price limit-up day

        store::DailyBar bar;
        bar.date = date;
        bar.close = to_thousandths(close);
        bar.open = to_thousandths(open);
        // Rounding could leave the high below the open or close, so the extremes are taken again
        // from the rounded prices.
        bar.high = std::max({to_thousandths(high), bar.open, bar.close});
        bar.low = std::min({to_thousandths(low), bar.open, bar.close});

        // Turnover persists from day to day and swells on big moves.
        volume_mood = 0.93 * volume_mood + 0.16 * random.normal();
        const double change = double(bar.close - previous_close) / double(previous_close);
        // A 5% change in either direction multiplies the volume by exp(0.2), about 1.22.
        double lots = stock.base_volume * std::exp(volume_mood + 4.0 * std::abs(change));
        if (sealed) lots *= 0.25;
        bar.volume = std::llround(lots);
        series.bars.push_back(bar);

        limit_up_yesterday = bar.close >= limit_up_price(previous_close, rate);
        // Carries the rounded close forward, so the next day's limits follow from the price stored
        // in the bar.
        previous = double(bar.close) / 1000.0;

        const std::string name = demo_name_on(stock, date);
        // A period grows while the name stays the same; a change to or from an ST name opens a new
        // one.
        if (!series.names.empty() && series.names.back().name == name) {
            series.names.back().last_date = date;
        } else {
            series.names.push_back({date, date, name});
        }
    }
    return series;
}

}  // namespace market
