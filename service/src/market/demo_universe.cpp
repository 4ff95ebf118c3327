/*
 * Builds the stock list of the demo market from fixed seeds. The named stocks go in first, then
 * codes and names are drawn until the requested count is reached or the names run out. After that
 * shape_stock gives each entry its listing day, price and volume parameters and perhaps a spell
 * under special treatment. That second stage seeds its own generator from the stock code, so a
 * stock's parameters do not depend on how many others were made.
 */
#include "market/demo_universe.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/dates.h"
#include "market/calendar.h"
#include "market/demo_names.h"
#include "market/demo_random.h"

namespace market {

namespace {

// Share of invented stocks per code prefix, and the years in which such stocks came to market.
struct BoardShape {
    std::string_view prefix;
    std::string_view exchange;
    int weight;
    int first_year;
    int last_year;
};
// The weights add up to 100, so each one reads as a percentage of the draws.
constexpr BoardShape kBoards[] = {
    {"000", "SZ", 8, 1990, 2005},  {"001", "SZ", 3, 2021, 2024},  {"002", "SZ", 22, 2006, 2021},
    {"003", "SZ", 3, 2020, 2021},  {"300", "SZ", 20, 2010, 2023}, {"301", "SZ", 6, 2021, 2024},
    {"600", "SH", 17, 1992, 2005}, {"601", "SH", 8, 2006, 2022},  {"603", "SH", 10, 2011, 2023},
    {"605", "SH", 3, 2020, 2023},
};

// Walks the table and takes each weight off the roll until the rest falls inside a board. A roll
// of 10 passes "000" (weight 8), leaves 2 and lands in "001" (weight 3).
const BoardShape& pick_board(DemoRandom& random) {
    int total = 0;
    for (const auto& board : kBoards) total += board.weight;
    int roll = random.below(total);
    for (const auto& board : kBoards) {
        if (roll < board.weight) return board;
        roll -= board.weight;
    }
    return kBoards[0];
}

// Draws a calendar day, both ends included thanks to the + 1. It may be a weekend or holiday;
// shape_stock moves it to a trading day later.
int listing_in(DemoRandom& random, int first_year, int last_year) {
    const int first = core::days_since_epoch(first_year * 10000 + 101);
    const int last = core::days_since_epoch(last_year * 10000 + 1231);
    return core::date_from_days(first + random.below(last - first + 1));
}

// The stock's own character: price level, spread of its moves, market sensitivity, turnover.
void shape_stock(DemoStock& stock, int first_listing) {
    // The draws below share one sequence, so adding, removing or reordering one changes the values
    // that come after it.
    DemoRandom random(seed_of(stock.ts_code) ^ 0x5EEDULL);
    // Raises a listed value of 0 to first_listing too. The trading-day step has to come after
    // this, since first_listing itself may be a day without trading.
    stock.listed = std::max(stock.listed, first_listing);
    if (!is_trading_day(stock.listed)) stock.listed = next_trading_day(stock.listed);
    // Drawn evenly on a log scale, so half the prices fall below about 10.95, the geometric mean
    // of 3 and 40, rather than below 21.5.
    stock.start_price = std::exp(random.uniform(std::log(3.0), std::log(40.0)));
    stock.volatility = random.uniform(0.019, 0.031);
    stock.beta = random.uniform(0.6, 1.3);
    stock.base_volume = std::exp(random.uniform(std::log(2e4), std::log(6e5)));
    if (stock.theme.empty()) {
        const auto concepts = demo_concepts();
        stock.theme = concepts[random.below(int(concepts.size()))];
    }
    // About one stock in fifteen spends a spell under special treatment.
    if (random.chance(0.066)) {
        // The spell begins 365 to 4014 days after listing and ends 300 to 1099 days later, in
        // calendar days.
        const int start = core::add_days(stock.listed, 365 + random.below(3650));
        const int end = core::add_days(start, 300 + random.below(800));
        stock.st_periods.push_back({start, end, random.chance(0.5)});
    }
}

}  // namespace

std::vector<DemoStock> demo_universe(int count, int first_listing) {
    std::vector<DemoStock> stocks;
    std::set<std::string> codes;
    std::set<std::string> names;
    for (const auto& named : named_demo_stocks()) {
        stocks.push_back({std::string(named.ts_code), std::string(named.name),
                          std::string(named.theme), named.listed});
        codes.insert(std::string(named.ts_code));
        names.insert(std::string(named.name));
    }
    DemoRandom random(0xC0DE5EEDULL);
    const auto heads = name_heads();
    const auto tails = name_tails();
    const int most = int(heads.size() * tails.size());
    // Named stocks are kept even when count is smaller than their number. The second condition
    // ends the loop once names holds as many entries as there are head and tail pairs, where fresh
    // names would become impossible to find.
    while (int(stocks.size()) < count && int(names.size()) < most) {
        const BoardShape& board = pick_board(random);
        std::string code = std::string(board.prefix);
        const int number =
            1 + random.below(board.prefix == "000" || board.prefix == "600" ? 999 : 899);
        // Pads to three digits: 7 becomes "1007" and then "007".
        const std::string digits = std::to_string(1000 + number).substr(1);
        code += digits + "." + std::string(board.exchange);
        std::string name = std::string(heads[random.below(int(heads.size()))]) +
                           std::string(tails[random.below(int(tails.size()))]);
        const int listed = listing_in(random, board.first_year, board.last_year);
        // A clash drops the whole attempt and the loop draws again, so codes and names both stay
        // unique.
        if (codes.count(code) || names.count(name)) continue;
        codes.insert(code);
        names.insert(name);
        stocks.push_back({code, name, "", listed});
    }
    for (auto& stock : stocks) shape_stock(stock, first_listing);
    std::sort(stocks.begin(), stocks.end(),
              [](const DemoStock& a, const DemoStock& b) { return a.ts_code < b.ts_code; });
    return stocks;
}

}  // namespace market
