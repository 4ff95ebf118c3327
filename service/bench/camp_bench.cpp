// Time to cut one camp day's eleven segments from the bars the service holds: on the demo market
// (300 stocks, as the service makes it) and, when ../shared/data is present, on the 56 imported
// real stocks. Every day of the built-in plan, several seeds each; prints the median and the
// slowest per day. Figures only.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "camp/day_plan.h"
#include "camp/exercise_source.h"
#include "market/demo_market.h"
#include "service_process.h"
#include "store/store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kSeeds = 5;

// Gives the label for the printed line only. It makes its own draw with a fixed seed, apart from
// the timed ones.
std::string asks_mode(int day) {
    std::mt19937_64 rng(0);
    return camp::day_asks(camp::plan_for_day(nlohmann::json::array(), day), rng).mode;
}

void time_days(const char* market_name, store::MarketStore& market) {
    for (int day = 1; day <= 7; ++day) {
        std::vector<double> ms;
        int failed = 0;
        for (int seed = 1; seed <= kSeeds; ++seed) {
            std::mt19937_64 rng(seed);
            // The asks are drawn before the clock starts, so the time covers cutting the segments
            // alone.
            const auto asks = camp::day_asks(camp::plan_for_day(nlohmann::json::array(), day), rng);
            const auto started = Clock::now();
            // The seed depends only on the loop counters, so each run and both markets use the
            // same ones: seed 1 on day 3 gives 7922. No two pairs share a value, as the day stays
            // far below 7919.
            const auto segments = camp::cut_segments(market, asks, std::uint64_t(seed * 7919 + day));
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
            // A failed cut still adds its time to the figures; the count in the printed line shows
            // how many there were.
            if (!segments || segments->size() != 11) ++failed;
        }
        std::sort(ms.begin(), ms.end());
        // With five sorted times, index 2 is the median and the last is the slowest.
        std::printf("%s day %d (%s): median %.1f ms, slowest %.1f ms over %d seeds (failed %d)\n",
                    market_name, day, asks_mode(day).c_str(), ms[ms.size() / 2], ms.back(), kSeeds, failed);
    }
}

}  // namespace

int main() {
    // Declared first so that it is destroyed last, after the stores whose databases lie in it.
    service_test::TempDir dir;
    {
        auto store = store::open_sqlite_store(dir.path() / "demo.db");
        const auto started = Clock::now();
        market::prepare_demo_market(*store.market, {300, 20060104, 20251215});
        std::printf("demo market of 300 stocks made in %.1f s\n",
                    std::chrono::duration<double>(Clock::now() - started).count());
        time_days("demo", *store.market);
    }
    const fs::path data = service_test::shared_data_dir() / "a-share-daily";
    // Missing data is a normal case and ends with 0, after the demo figures are printed.
    if (!fs::is_directory(data)) {
        std::printf("real market: skipped (no %s)\n", data.c_str());
        return 0;
    }
    const auto database = dir.path() / "real.db";
    std::vector<std::string> args = {"import", "--database", database.string()};
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().extension() == ".csv" && entry.path().filename() != "MANIFEST.csv")
            args.push_back(entry.path().string());
    // The import fills the database through the service's own command, and only afterwards is it
    // opened here.
    if (service_test::run_service_command(args) != 0) {
        std::printf("real market: the import failed\n");
        return 0;
    }
    auto store = store::open_sqlite_store(database);
    std::printf("real market: %zu stocks imported\n", store.market->all_stocks().size());
    time_days("real", *store.market);
    return 0;
}
