// A camp day cut from the real bars of ../shared/data (never part of the project), held in memory
// as a market: every day of the built-in plan yields eleven segments whose pattern holds at the
// fixed index, whose answer key is the rule's, and whose trading fields are set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "camp/exercise_source.h"
#include "camp/exercises.h"
#include "core/dates.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kDaily = fs::path(SHARED_DATA_DIR) / "a-share-daily";

// Only what cutting segments reads: the stock list and the bars.
class MemoryMarket final : public store::MarketStore {
  public:
    // Keyed by stock code, which load takes from the file name. The map is sorted, so all_stocks
    // lists the codes in the same order whatever order the directory is read in, and seeded cuts
    // stay repeatable.
    std::map<std::string, std::vector<store::DailyBar>> bars_of;

    bool has_stocks() override { return !bars_of.empty(); }
    // Both date bounds are inclusive, and bars keep the order in which they were loaded. A code
    // that was never loaded yields an empty list.
    std::vector<store::DailyBar> bars(std::string_view code, int first, int last) override {
        std::vector<store::DailyBar> out;
        for (const auto& bar : bars_of[std::string(code)])
            if (bar.date >= first && bar.date <= last) out.push_back(bar);
        return out;
    }
    std::vector<store::StockSummary> all_stocks() override {
        std::vector<store::StockSummary> stocks;
        for (const auto& [code, bars] : bars_of) stocks.push_back({code, "股票" + code, ""});
        return stocks;
    }
    // From here on, reads answer with nothing and writes are dropped. If cutting segments came to
    // depend on one of these, it would need a real body here.
    std::vector<store::StockSummary> random_stocks(int) override { return {}; }
    std::vector<store::StockEntry> stocks_of_source(std::string_view) override { return {}; }
    std::optional<store::StockEntry> find_stock(std::string_view) override { return std::nullopt; }
    std::string universe_version() override { return ""; }
    std::string market_version() override { return ""; }
    std::optional<int> latest_bar_date() override { return std::nullopt; }
    std::optional<int> last_bar_date(std::string_view) override { return std::nullopt; }
    std::vector<store::WeeklyClose> weekly_closes(int, int) override { return {}; }
    std::optional<std::string> market_note(std::string_view) override { return std::nullopt; }
    void set_market_note(std::string_view, std::string_view) override {}
    void merge_stocks(const std::vector<store::StockData>&) override {}
    void replace_demo_with(const std::vector<store::StockData>&) override {}
};

// Prices are held as whole thousandths, so "10.55" becomes 10550. Rounding matters because the
// product can land just below the whole number, and truncation would then lose one. Text that
// isn't a number makes stod throw, which load catches.
std::int64_t milli(const std::string& text) { return std::llround(std::stod(text) * 1000); }

// The first two lines are not data and are read only to be skipped. The file name without its
// extension becomes the stock code.
void load(MemoryMarket& market, const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    auto& bars = market.bars_of[file.stem().string()];
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
        // The highest cell read below is index 8, so a shorter row can't be used.
        if (cells.size() < 9) continue;
        const auto date = core::parse_dashed_date(cells[2]);
        if (!date) continue;
        // All values are converted before push_back runs, so a bad cell drops the whole row and
        // never leaves a half-filled bar.
        try {
            bars.push_back({*date, milli(cells[3]), milli(cells[4]), milli(cells[5]), milli(cells[6]),
                            std::llround(std::stod(cells[8]) / 100)});
        } catch (const std::exception&) {
        }
    }
}

std::vector<camp::Candle> candles_of(const json& bars) {
    std::vector<camp::Candle> candles;
    for (const auto& b : bars) candles.push_back({b["open"], b["high"], b["low"], b["close"]});
    return candles;
}

TEST(CampExercisesOnRealBars, EveryDayOfThePlanIsElevenSoundSegments) {
    if (!fs::is_directory(kDaily)) GTEST_SKIP() << "no real data at " << kDaily << " (tests only)";
    MemoryMarket market;
    for (const auto& entry : fs::directory_iterator(kDaily))
        if (entry.path().extension() == ".csv" && entry.path().filename() != "MANIFEST.csv") load(market, entry.path());

    for (int day = 1; day <= 7; ++day) {
        // Both the generator and the seed passed to cut_segments (1001 to 1007) depend only on the
        // day, so a failing day can be run again with the same choices.
        std::mt19937_64 rng(day);
        // The empty array stands for a camp with no saved plans, which makes plan_for_day use its
        // built-in plan.
        const auto asks = camp::day_asks(camp::plan_for_day(json::array(), day), rng);
        const auto segments = camp::cut_segments(market, asks, 1000 + day);
        // This has to be an ASSERT, since the result is dereferenced from the next line on.
        ASSERT_TRUE(segments) << "day " << day << ": " << segments.error();
        ASSERT_EQ(segments->size(), 11u) << "day " << day;
        for (std::size_t i = 0; i < segments->size(); ++i) {
            const json& s = (*segments)[i];
            const std::string what = "day " + std::to_string(day) + " segment " + std::to_string(i);
            EXPECT_EQ(s["type"], camp::kind_name(asks.asks[i].kind)) << what;
            EXPECT_EQ(s["pattern"], asks.asks[i].pattern) << what;  // every pattern was found
            const auto* pattern = camp::find_pattern(s["pattern"].get<std::string>());
            const auto full = candles_of(s["fullKlineData"]);
            // Index of the pattern's last bar: 20 for a one-bar pattern, 22 for a three-bar one.
            const std::size_t last = 20 + pattern->length - 1;
            // The rule runs on the full bars because a prediction's klineData stops at the
            // pattern.
            EXPECT_TRUE(pattern->rule(full, 20)) << what;
            if (s["type"] == "prediction") {
                EXPECT_EQ(s["klineData"].size(), last + 1) << what;  // nothing after the pattern
                // The full list adds five bars after the pattern. For a one-bar pattern that is 21
                // bars shown and 26 in full, and the answer is worked out again from those hidden
                // five.
                EXPECT_EQ(full.size(), last + 6) << what;
                EXPECT_EQ(s["correctAnswer"], camp::outcome_after(full, last)) << what;
            } else {
                EXPECT_EQ(s["correctAnswer"], s["pattern"]) << what;
            }
            if (s["type"] == "trading") {
                EXPECT_EQ(s["tradableStartIndex"], last) << what;
                // Trading runs from the pattern's last bar to 25 bars later, so from 20 to 45 for
                // a one-bar pattern.
                EXPECT_EQ(s["tradableEndIndex"], last + 25) << what;
                EXPECT_EQ(s["initialCapital"], 200000) << what;
                EXPECT_GE(s["maxAmplitude"].get<double>(), 0) << what;
            }
        }
    }
}

}  // namespace
