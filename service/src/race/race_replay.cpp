/*
 * Recomputes a racer's return from a reported list of trades. read_trades turns the JSON into
 * ReportedTrade values, resolving each date to a bar index through bar_of_date; replay then books
 * them in list order on a fresh account holding `funds` and values the result. Both steps must be
 * given the same RaceBars, or the indexes point at other days. Nothing is kept between calls.
 */
#include "race/race_replay.h"

#include <algorithm>
#include <charconv>

namespace race {

namespace {
// No reported list is longer than a race has bars; a longer one is cut.
constexpr std::size_t kMostTrades = 512;
}  // namespace

std::optional<int> bar_of_date(const nlohmann::json& value, const RaceBars& bars) {
    int date = 0;
    if (value.is_number_integer()) {
        date = value.get<int>();
    } else if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        const auto end = text.data() + text.size();
        // The whole text must parse as one number: "20240105" passes, while "2024-01-05" stops at
        // the first dash and names no bar.
        const auto parsed = std::from_chars(text.data(), end, date);
        if (parsed.ec != std::errc{} || parsed.ptr != end) return std::nullopt;
    } else {
        return std::nullopt;
    }
    const auto begin = bars.dates.begin() + bars.first_bar;
    const auto end = bars.dates.begin() + std::min<int>(bars.last_bar + 1, int(bars.dates.size()));
    // A binary search, so the dates must ascend. The index returned counts from the start of
    // `dates`, not from first_bar, to line up with the closes.
    const auto found = std::lower_bound(begin, end, date);
    if (found == end || *found != date) return std::nullopt;
    return int(found - bars.dates.begin());
}

std::vector<ReportedTrade> read_trades(const nlohmann::json& list, const RaceBars& bars,
                                       int* dropped) {
    std::vector<ReportedTrade> trades;
    int bad = 0;
    if (list.is_array()) {
        for (const auto& item : list) {
            // Entries past the cap are not counted in `dropped`.
            if (trades.size() >= kMostTrades) break;
            const auto action = item.is_object() ? item.value("action", std::string()) : "";
            const auto shares = item.is_object() ? item.find("shares") : item.end();
            const auto date = item.is_object() ? item.find("date") : item.end();
            std::optional<int> bar = date != item.end() ? bar_of_date(*date, bars) : std::nullopt;
            if ((action != "buy" && action != "sell") || !bar || shares == item.end() ||
                !shares->is_number_integer() || shares->get<long>() <= 0) {
                ++bad;
                continue;
            }
            trades.push_back({action == "buy" ? realtime::Side::buy : realtime::Side::sell, *bar,
                              shares->get<long>()});
        }
    }
    if (dropped) *dropped = bad;
    return trades;
}

Replay replay(const RaceBars& bars, double funds, const std::vector<ReportedTrade>& trades,
              int valued_bar) {
    realtime::Account account;
    account.cash = funds;
    Replay result;
    for (const auto& trade : trades) {
        const bool inside = trade.bar >= bars.first_bar && trade.bar <= bars.last_bar;
        if (!inside || realtime::place_sized_order(account, bars.market, trade.side, trade.bar,
                                                   trade.shares) != realtime::Refusal::none)
            ++result.refused;
    }
    // With bars 100 to 160, a valued_bar of 90 clamps to 100; a last booked trade at 130 then
    // raises it to 130, so shares are not priced at a close from before they were bought.
    int bar = std::clamp(valued_bar, bars.first_bar, bars.last_bar);
    if (account.last_trade_bar) bar = std::max(bar, *account.last_trade_bar);
    result.rate = realtime::return_rate(account, bars.market, bar, funds);
    return result;
}

}  // namespace race
