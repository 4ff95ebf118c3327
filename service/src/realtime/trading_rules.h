#pragma once

#include <optional>
#include <string_view>
#include <vector>

// The battle's order rules, as the service judges them: one all-in buy or one all-out sale per
// bar, whole lots of 100 shares, at the bar's close, inside the daily price limit. The client
// plays by the same rules; client/tests/fixtures/trading-cases.json keeps both sides equal.
namespace realtime {

constexpr double kBattleFunds = 500000;
constexpr long kLot = 100;

// The daily limit as a fraction, the first matching rule winning.
double price_limit(std::string_view code, std::string_view name);

// Half away from zero on the decimal value, as the client rounds.
double round2(double value);

enum class Side { buy, sell };
enum class Refusal { none, no_price, same_bar, limit_up, limit_down, no_lot, no_holding, no_cash };

std::string_view refusal_name(Refusal refusal);

struct Trade {
    Side side;
    int bar = 0;  // index into the battle's bar list
    long shares = 0;
    double price = 0;
};

struct Account {
    double cash = kBattleFunds;
    long shares = 0;
    std::optional<int> last_trade_bar;
    std::vector<Trade> trades;  // oldest first
};

// The closes of the bars the client loaded, oldest first, and the stock's limit.
struct BarCloses {
    std::vector<double> closes;
    double limit = 0.1;
};

// Books an order at the close of `bar` when the rules allow it; otherwise the account stays.
Refusal place_order(Account& account, const BarCloses& market, Side side, int bar);

// The race's sized order under the same bar and limit rules: a buy of whole lots within the
// cash, or a sale of any number of the shares held.
Refusal place_sized_order(Account& account, const BarCloses& market, Side side, int bar,
                          long shares);

// Cash plus the holding at the close of `bar`.
double net_value(const Account& account, const BarCloses& market, int bar);

// The account's true return on the opening funds at the close of `bar`, percent, two decimals.
double return_rate(const Account& account, const BarCloses& market, int bar);
double return_rate(const Account& account, const BarCloses& market, int bar, double funds);

}  // namespace realtime
