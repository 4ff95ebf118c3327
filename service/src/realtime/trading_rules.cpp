/*
 * Judges and books orders against a series of closes, one account at a time. place_order works out
 * the largest possible size and passes it to place_sized_order, which makes the refusal checks and
 * changes the account, so both kinds of order meet the same rules. A refused order returns before
 * any field is written; a booked one moves cash and shares, then records the bar and the trade.
 * net_value and return_rate only read the account.
 */
#include "realtime/trading_rules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace realtime {

namespace {
// Cash carries float error from earlier trades: an exact all-in amount still buys its last lot.
constexpr double kShareEpsilon = 1e-9;
}  // namespace

double price_limit(std::string_view code, std::string_view name) {
    // The name outranks the code, and 688 has to be tested before the plain 6, or its 0.2 would
    // become 0.1.
    if (name.find("ST") != std::string_view::npos) return 0.05;
    if (code.starts_with("688")) return 0.2;
    if (code.starts_with("0") || code.starts_with("6")) return 0.1;
    if (code.starts_with("3")) return 0.2;
    if (code.starts_with("43") || code.starts_with("83") || code.starts_with("87")) return 0.3;
    return 0.1;
}

// Rounds the value a person reads (15 significant digits), so 10.945 gives 10.95.
double round2(double value) {
    if (!std::isfinite(value)) return value;
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", std::fabs(value) * 100);
    const double units = std::round(std::strtod(text, nullptr));
    // The sign was set aside so that halves move away from zero on both sides: -10.945 gives
    // -10.95. A result of zero loses its sign, so -0.001 gives 0 and not -0.
    return units == 0 ? 0 : std::copysign(units / 100, value);
}

std::string_view refusal_name(Refusal refusal) {
    switch (refusal) {
        case Refusal::none: return "none";
        case Refusal::no_price: return "noPrice";
        case Refusal::same_bar: return "sameBar";
        case Refusal::limit_up: return "limitUp";
        case Refusal::limit_down: return "limitDown";
        case Refusal::no_lot: return "noLot";
        case Refusal::no_holding: return "noHolding";
        case Refusal::no_cash: return "noCash";
    }
    return "none";
}

Refusal place_order(Account& account, const BarCloses& market, Side side, int bar) {
    long shares = 0;
    if (bar >= 0 && bar < int(market.closes.size()) && market.closes[bar] > 0) {
        // Integer division drops the odd shares: 500000 at 10.5 pays for 47619, which becomes
        // 47600. With no usable price, shares stays 0 and place_sized_order answers no_price.
        shares = side == Side::buy
                     ? long(std::floor(account.cash / market.closes[bar] + kShareEpsilon)) / kLot * kLot
                     : account.shares;
    }
    return place_sized_order(account, market, side, bar, shares);
}

Refusal place_sized_order(Account& account, const BarCloses& market, Side side, int bar,
                          long shares) {
    if (bar < 0 || bar >= int(market.closes.size())) return Refusal::no_price;
    const double price = market.closes[bar];
    // Written as a negation so that NaN is refused along with zero and negative prices.
    if (!(price > 0)) return Refusal::no_price;
    // Bars must strictly increase from one booked order to the next. A refusal leaves
    // last_trade_bar alone, so the same bar can be tried again.
    if (account.last_trade_bar && *account.last_trade_bar >= bar) return Refusal::same_bar;
    // The first bar of a series has no previous close and so no limit.
    const double previous = bar > 0 ? market.closes[bar - 1] : 0;
    if (side == Side::buy) {
        // The limit price is rounded before comparing: 10.00 with a limit of 0.1 blocks buys from
        // 11.00 up, and sales from 9.00 down.
        if (previous > 0 && price >= round2(previous * (1 + market.limit)))
            return Refusal::limit_up;
        if (shares < kLot || shares % kLot != 0) return Refusal::no_lot;
        // Allows the same slack as the size in place_order, which could otherwise be refused here;
        // cash may therefore end a hair below zero.
        if (double(shares) * price > account.cash + kShareEpsilon * price) return Refusal::no_cash;
        account.cash -= double(shares) * price;
        account.shares += shares;
    } else {
        if (account.shares <= 0 || shares <= 0 || shares > account.shares) return Refusal::no_holding;
        if (previous > 0 && price <= round2(previous * (1 - market.limit)))
            return Refusal::limit_down;
        account.cash += double(shares) * price;
        account.shares -= shares;
    }
    account.last_trade_bar = bar;
    account.trades.push_back({side, bar, shares, price});
    return Refusal::none;
}

double net_value(const Account& account, const BarCloses& market, int bar) {
    // A bar outside the list values the holding at 0, leaving just the cash.
    const double price =
        bar >= 0 && bar < int(market.closes.size()) ? market.closes[bar] : 0;
    return account.cash + price * double(account.shares);
}

double return_rate(const Account& account, const BarCloses& market, int bar) {
    return return_rate(account, market, bar, kBattleFunds);
}

double return_rate(const Account& account, const BarCloses& market, int bar, double funds) {
    if (!(funds > 0)) return 0;
    return round2((net_value(account, market, bar) - funds) / funds * 100);
}

}  // namespace realtime
