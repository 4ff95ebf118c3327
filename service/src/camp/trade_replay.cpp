/*
 * Turns reported transactions into orders and replays them against the bars to get the trading
 * figures. read_orders filters the records; replay_trades sorts them by bar and walks bars and
 * orders forward together, with an Account holding cash, shares and average cost. Drawdown is
 * measured during the walk, while the other figures are derived afterwards from the lists of
 * profits, ratios and trades that buy and sell append to. A refused order leaves the account
 * untouched, which is how the walk tells that no trade took place.
 */
#include "camp/trade_replay.h"

#include <algorithm>
#include <cmath>

#include "core/dates.h"

namespace camp {

namespace {

using nlohmann::json;

constexpr double kScorePerProfit = 2;
constexpr double kMaxScore = 10;
constexpr double kNoLoss = 999;

double round2(double value) { return std::round(value * 100) / 100; }

// Exact comparison works because these fractions have exact binary forms. The 0 that read_orders
// gives for a missing ratio is refused here.
bool known_ratio(double ratio) {
    return ratio == 1 || ratio == 0.75 || ratio == 0.5 || ratio == 0.25;
}

struct Account {
    double cash = 0;
    long long held = 0;
    double avg_cost = 0;
    double entry_price = 0;
    std::vector<json> trades;       // oldest first
    std::vector<double> profits;    // of every sell
    std::vector<double> ratios;     // of every trade

    void buy(double price, double ratio, std::size_t bar, int date) {
        // Rounds down to whole lots twice, first for all the cash, then for the ratio. With 10000
        // in cash at 9.5, most is 1000 shares; a ratio of 0.75 gives 750, so 700 are bought for
        // 6650.
        const long long most = 100 * (long long)std::floor(cash / price / 100);
        const long long shares = 100 * (long long)std::floor(double(most) * ratio / 100);
        if (shares < 100) return;
        const double cost = double(shares) * price;
        cash -= cost;
        // Weighted by shares: 700 held at 9.5 plus 200 bought at 11 average (6650 + 2200) / 900,
        // about 9.83. It must run before held grows.
        avg_cost = (double(held) * avg_cost + cost) / double(held + shares);
        if (entry_price == 0) entry_price = price;
        held += shares;
        ratios.push_back(ratio);
        trades.push_back({{"date", core::format_compact(date)}, {"klineIndex", bar}, {"price", price},
                          {"shares", shares}, {"action", "买入"}, {"ratio", ratio}, {"cost", cost},
                          {"profit", 0}, {"profitRate", 0}});
    }

    void sell(double price, double ratio, std::size_t bar, int date, const char* action) {
        // Sells round down to single shares, not lots: a quarter of 700 is 175. The average cost
        // of the remaining shares stays as it was.
        const long long shares = (long long)std::floor(double(held) * ratio);
        if (shares <= 0) return;
        const double basis = avg_cost > 0 ? avg_cost : entry_price > 0 ? entry_price : price;
        const double profit = (price - basis) * double(shares);
        cash += double(shares) * price;
        held -= shares;
        if (held == 0) avg_cost = 0;
        profits.push_back(profit);
        ratios.push_back(ratio);
        trades.push_back({{"date", core::format_compact(date)}, {"klineIndex", bar}, {"price", price},
                          {"shares", shares}, {"action", action}, {"ratio", ratio},
                          {"revenue", double(shares) * price}, {"profit", round2(profit)},
                          {"profitRate", basis > 0 ? round2((price - basis) / basis * 100) : 0}});
    }
};

}  // namespace

std::vector<CampOrder> read_orders(const json& transactions) {
    std::vector<CampOrder> orders;
    if (!transactions.is_array()) return orders;
    for (const auto& t : transactions) {
        // Only integer indexes pass; a bar written as 3.0 is a float in JSON and drops the record.
        if (!t.is_object() || !t.value("klineIndex", json()).is_number_integer()) continue;
        const auto bar = t["klineIndex"].get<long long>();
        const std::string action = t.value("action", json()).is_string() ? t["action"].get<std::string>() : "";
        if (bar < 0 || (action != "买入" && action != "卖出" && action != "自动卖出")) continue;
        // An automatic sell empties the holding whatever ratio the record carries.
        const double ratio = action == "自动卖出" ? 1.0
                             : t.value("ratio", json()).is_number() ? t["ratio"].get<double>()
                                                                    : 0.0;
        orders.push_back({std::size_t(bar), action == "买入", ratio});
    }
    return orders;
}

CampTradeOutcome replay_trades(Candles bars, const std::vector<int>& dates, std::size_t start,
                               std::vector<CampOrder> orders, double capital) {
    CampTradeOutcome outcome;
    // Unusable input yields the default outcome, all zeros. The length check protects dates[bar],
    // and capital is a divisor later.
    if (bars.empty() || start >= bars.size() || capital <= 0 || dates.size() != bars.size())
        return outcome;
    // Stable, so orders on the same bar keep their reported order and the first acceptable one
    // wins.
    std::stable_sort(orders.begin(), orders.end(),
                     [](const CampOrder& a, const CampOrder& b) { return a.bar < b.bar; });
    Account account;
    account.cash = capital;
    double peak = capital;
    const std::size_t last = bars.size() - 1;
    auto next = orders.begin();
    while (next != orders.end() && next->bar < start) ++next;  // before trading began

    for (std::size_t bar = start; bar <= last; ++bar) {
        const double close = bars[bar].close;
        // Measured before the bar's own trade, and only while shares are held, since cash alone
        // cannot move. A peak of 110000 and a net of 99000 give a drawdown of 10.
        if (bar > start && account.held > 0) {
            const double net = account.cash + double(account.held) * close;
            peak = std::max(peak, net);
            if (peak > 0) outcome.max_drawdown = std::max(outcome.max_drawdown, round2((peak - net) / peak * 100));
        }
        bool traded = false;
        // Consumes every order of the bar, refused ones too; otherwise next would stay behind and
        // block all later bars.
        for (; next != orders.end() && next->bar == bar; ++next) {
            if (traded || close <= 0 || !known_ratio(next->ratio)) continue;
            const auto before = account.trades.size();
            if (next->buy) {
                if (bar < last) account.buy(close, next->ratio, bar, dates[bar]);
            } else {
                account.sell(close, next->ratio, bar, dates[bar], "卖出");
            }
            // Only a recorded trade uses up the bar, so after a refused order the next one on the
            // same bar still gets its chance.
            traded = account.trades.size() > before;
        }
    }
    // This closing sale comes on top of the one trade a bar, and its ratio of 1 enters the average
    // position: a single buy at 0.5 then averages 75.
    if (account.held > 0 && bars[last].close > 0)
        account.sell(bars[last].close, 1, last, dates[last], "自动卖出");

    const double net = account.cash + double(account.held) * bars[last].close;
    outcome.return_rate = round2((net - capital) / capital * 100);
    const double a = outcome.return_rate;
    // Works from the rounded return: 3.46 % scores 6.92, 5 % or more reaches the cap, and a gain
    // that rounds to 0.00 scores 0.
    outcome.score = a <= 0 ? 0 : std::max(0.01, std::min(kMaxScore, round2(a * kScorePerProfit)));

    double won = 0;
    double lost = 0;
    for (double profit : account.profits) {
        if (profit > 0) {
            ++outcome.win_count;
            won += profit;
        } else {
            // A break-even sell lands here: it adds nothing to the loss but still counts as a
            // sell, lowering the win rate.
            lost += profit;
        }
    }
    outcome.sell_count = int(account.profits.size());
    if (outcome.sell_count > 0) outcome.win_rate = round2(100.0 * outcome.win_count / outcome.sell_count);
    outcome.profit_loss_ratio = lost != 0 ? round2(won / std::abs(lost)) : won > 0 ? kNoLoss : 0;
    if (!account.ratios.empty()) {
        double sum = 0;
        for (double r : account.ratios) sum += 100 * r;
        outcome.avg_position_ratio = round2(sum / double(account.ratios.size()));
    }
    for (auto it = account.trades.rbegin(); it != account.trades.rend(); ++it)
        outcome.transactions.push_back(*it);
    return outcome;
}

}  // namespace camp
