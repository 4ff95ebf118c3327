/*
 * Imports CSV files of daily bars into the store's market tables. run_import() expands the given
 * paths with sources(), then takes one file at a time: read_file() loads it, the importer converts
 * it to UTF-8 and parses it, and write() stores its stocks. Totals gathers the counts for the
 * progress lines, the closing summary and the exit code. A file that fails is reported and the
 * loop goes on, while a store error ends the run.
 */
#include "app/import_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/dates.h"
#include "core/log.h"
#include "importer/csv_file.h"
#include "importer/encoding.h"
#include "store/store.h"
#include "store/store_error.h"

namespace app {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kProgressEvery = std::chrono::seconds(2);
constexpr std::uintmax_t kLargestFile = 512ull * 1024 * 1024;

struct Source {
    fs::path path;
    bool from_folder;  // files found in a folder may be other tables: those are passed over
};

std::vector<Source> sources(const std::vector<fs::path>& paths) {
    std::vector<Source> list;
    for (const auto& path : paths) {
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            std::vector<fs::path> found;
            for (const auto& entry : fs::directory_iterator(path, ec)) {
                const auto extension = entry.path().extension().string();
                if (entry.is_regular_file() && (extension == ".csv" || extension == ".CSV")) {
                    found.push_back(entry.path());
                }
            }
            std::sort(found.begin(), found.end());
            for (auto& file : found) list.push_back({std::move(file), true});
        } else {
            list.push_back({path, false});
        }
    }
    return list;
}

std::optional<std::string> read_file(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size > kLargestFile) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Totals {
    std::size_t files = 0;
    std::size_t refused = 0;
    std::size_t passed_over = 0;
    std::size_t rows = 0;
    std::size_t bad_rows = 0;
};

void report_bad_rows(const fs::path& path, const std::vector<importer::BadRow>& bad_rows) {
    for (const auto& bad : bad_rows) {
        std::fprintf(stderr, "%s:%d: %s（已跳过）\n", path.c_str(), bad.line, bad.reason.c_str());
    }
}

// The first real data replaces the generated demo market instead of mixing with it.
void write(store::MarketStore& market, const std::vector<store::StockData>& stocks,
           bool& demo_present) {
    if (demo_present) {
        market.replace_demo_with(stocks);
        demo_present = false;
        std::fprintf(stderr, "import: 已移除演示行情，改用导入的数据\n");
    } else {
        market.merge_stocks(stocks);
    }
}

}  // namespace

int run_import(const ServiceSettings& settings) {
    logs::set_quiet(true);
    try {
        store::Store store = store::open_sqlite_store(settings.database);
        auto& market = *store.market;
        bool demo_present = !market.stocks_of_source("demo").empty();
        const int latest_date = settings.today ? settings.today : core::local_today();
        const importer::KnownStock known = [&market](const std::string& code) {
            return market.find_stock(code);
        };
        const auto files = sources(settings.import_paths);
        Totals totals;
        const auto started = Clock::now();
        auto last_progress = started;
        for (const auto& source : files) {
            ++totals.files;
            if (std::error_code missing; !fs::exists(source.path, missing)) {
                ++totals.refused;
                std::fprintf(stderr, "%s: 找不到文件，未导入\n", source.path.c_str());
                continue;
            }
            auto content = read_file(source.path);
            auto text = content ? importer::as_utf8(std::move(*content)) : std::nullopt;
            if (!text) {
                ++totals.refused;
                std::fprintf(stderr, "%s: 无法读取文件或文件编码无法识别，未导入\n",
                             source.path.c_str());
                continue;
            }
            auto parsed = importer::read_csv_file(*text, source.path.string(), latest_date, known);
            if (!parsed) {
                if (source.from_folder) {
                    ++totals.passed_over;
                    std::fprintf(stderr, "%s: 不是日线数据文件，跳过（%s）\n", source.path.c_str(),
                                 parsed.error().c_str());
                } else {
                    ++totals.refused;
                    std::fprintf(stderr, "%s: %s，未导入\n", source.path.c_str(),
                                 parsed.error().c_str());
                }
                continue;
            }
            report_bad_rows(source.path, parsed->bad_rows);
            if (!parsed->stocks.empty()) write(market, parsed->stocks, demo_present);
            totals.rows += parsed->good_rows;
            totals.bad_rows += parsed->bad_rows.size();
            if (Clock::now() - last_progress >= kProgressEvery) {
                last_progress = Clock::now();
                std::fprintf(stderr, "import: %zu/%zu 个文件，%zu 行\n", totals.files, files.size(),
                             totals.rows);
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        std::fprintf(stderr,
                     "import: 完成 %zu 个文件（未导入 %zu，跳过 %zu），导入 %zu 行，坏行 %zu，用时 "
                     "%.1f 秒（%.0f 行/秒）\n",
                     totals.files, totals.refused, totals.passed_over, totals.rows, totals.bad_rows,
                     seconds, seconds > 0 ? double(totals.rows) / seconds : 0.0);
        return totals.refused == 0 ? 0 : 1;
    } catch (const store::StoreError& error) {
        std::fprintf(stderr, "import: 数据库错误：%s\n", error.what());
        return 1;
    }
}

}  // namespace app
