// The pattern rules on the real bars of ../shared/data (never part of the project): every
// pattern is found a few times across the stocks, and every find shows the shape its rule names.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "camp/patterns/patterns.h"

namespace {

namespace fs = std::filesystem;
using camp::Candle;

const fs::path kDaily = fs::path(SHARED_DATA_DIR) / "a-share-daily";

// The open, high, low and close columns of one stock file (line 1 a note, line 2 the header).
std::vector<Candle> read_stock(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::vector<Candle> bars;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
        // The close sits at index 6, so a usable row needs at least seven cells.
        if (cells.size() < 7) continue;
        // A row with an unreadable price is dropped whole, and the bars on either side of it
        // become neighbours.
        try {
            bars.push_back({std::stod(cells[3]), std::stod(cells[4]), std::stod(cells[5]), std::stod(cells[6])});
        } catch (const std::exception&) {
        }
    }
    return bars;
}

// The shape each find must show, checked apart from the rule's own code.
bool shows_shape(const std::string& key, const std::vector<Candle>& b, std::size_t i) {
    const Candle& a = b[i];
    // The comparison is strict, so a bar that closes at its open is not yang and passes the !yang
    // checks below.
    auto yang = [](const Candle& c) { return c.close > c.open; };
    auto body = [](const Candle& c) { return std::abs(c.close - c.open); };
    if (key == "long_yang") return yang(a) && (a.close - a.open) / a.open >= 0.03;
    if (key == "long_yin") return !yang(a) && (a.open - a.close) / a.open >= 0.03;
    // Being strict, this also turns down a one-price bar, where both sides are 0.
    if (key == "doji") return body(a) < 0.1 * (a.high - a.low);
    if (key == "hammer" || key == "hanging_man") {
        // The two patterns share one bar shape and differ only in what came before: whether the
        // close just before the bar is lower than the one five bars earlier. Equal closes count as
        // no fall. Reading b[i - 6] needs at least six bars before i.
        const double lower = std::min(a.open, a.close) - a.low;
        const bool fell = b[i - 1].close < b[i - 6].close;
        return lower >= 2 * body(a) && (key == "hammer" ? fell : !fell);
    }
    if (key == "rising_sun") {
        // Averages the n closes before bar i and leaves bar i itself out, so n = 20 needs twenty
        // earlier bars.
        auto average = [&](std::size_t n) {
            double sum = 0;
            for (std::size_t k = i - n; k < i; ++k) sum += b[k].close;
            return sum / double(n);
        };
        for (std::size_t n : {5, 10, 20})
            if (!(a.open < average(n) && a.close > average(n))) return false;
        return yang(a);
    }
    // Read only once the one-bar patterns have returned, because such a pattern may sit on the
    // last bar, where b[i + 1] doesn't exist. The third bar is read later for the same reason.
    const Candle& n = b[i + 1];
    if (key == "bullish_engulfing") return !yang(a) && yang(n) && n.open <= a.close && n.close >= a.open;
    if (key == "bearish_engulfing") return yang(a) && !yang(n) && n.open >= a.close && n.close <= a.open;
    // The close must fall below the middle of the first body: for a bar from 10.0 to 10.4, that
    // means below 10.2.
    if (key == "dark_cloud") return yang(a) && n.open > a.high && n.close < (a.open + a.close) / 2;
    const Candle& t = b[i + 2];
    if (key == "morning_star") return !yang(a) && yang(t) && t.close > (a.open + a.close) / 2;
    if (key == "evening_star") return yang(a) && !yang(t) && t.close < (a.open + a.close) / 2;
    // An unknown key fails, so a pattern added to kPatterns needs its shape described here too.
    return false;
}

TEST(CampPatternsOnRealBars, EveryPatternFoundAndEachFindShowsItsShape) {
    if (!fs::is_directory(kDaily)) GTEST_SKIP() << "no real data at " << kDaily << " (tests only)";
    std::map<std::string, int> found;
    int stocks = 0;
    for (const auto& entry : fs::directory_iterator(kDaily)) {
        if (entry.path().extension() != ".csv" || entry.path().filename() == "MANIFEST.csv") continue;
        const auto bars = read_stock(entry.path());
        ++stocks;
        for (const auto& pattern : camp::kPatterns) {
            // The start leaves room for the history, and the bound keeps the whole pattern inside
            // the data. Adding the length, rather than subtracting it from the unsigned size,
            // keeps a very short file from wrapping round to a huge limit.
            for (std::size_t first = camp::kHistoryBars; first + pattern.length <= bars.size(); ++first) {
                if (!pattern.rule(bars, first)) continue;
                ++found[std::string(pattern.key)];
                EXPECT_TRUE(shows_shape(std::string(pattern.key), bars, first))
                    << pattern.key << " in " << entry.path().filename() << " at bar " << first;
            }
        }
    }
    // Without this floor, a nearly empty directory would hardly test the shapes at all.
    EXPECT_GE(stocks, 50);
    for (const auto& pattern : camp::kPatterns) {
        // Indexing the map gives 0 for a pattern that was never found, so it fails here by name
        // instead of being passed over.
        EXPECT_GE(found[std::string(pattern.key)], 5) << pattern.key;
        std::cout << pattern.key << ": " << found[std::string(pattern.key)] << " finds\n";
    }
}

}  // namespace
