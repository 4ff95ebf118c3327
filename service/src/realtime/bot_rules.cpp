/*
 * Chooses a bot's orders from closing prices: the fifth character of the id picks the rule, and
 * the share count picks whether a buy or a sell is looked for. Small yes-or-no helpers compare the
 * close with averages or with the price paid, and bot_decision combines them into one order or
 * none. play_bot repeats that bar by bar on a fresh account, which is the one thing carried from
 * bar to bar.
 */
#include "realtime/bot_rules.h"

#include <cmath>

namespace realtime {

namespace {

// The simple moving average of the `days` closes up to `bar`; nothing while too few exist.
std::optional<double> moving_average(const BarCloses& market, int bar, int days) {
    // With 5 days the first average exists at bar 4, over closes 0 to 4; at bar 3 the loop would
    // start at index -1.
    if (bar + 1 < days) return std::nullopt;
    double sum = 0;
    for (int i = bar - days + 1; i <= bar; ++i) sum += market.closes[i];
    return sum / days;
}

// A missing average makes this and at_or_below false, so early bars trigger neither a buy nor a
// sell through them.
bool above(double price, std::optional<double> average) { return average && price > *average; }
bool at_or_below(double price, std::optional<double> average) {
    return average && price <= *average;
}

// Searches from the newest trade back, so earlier round trips don't count; 0 means no buy was
// found.
double last_buy_price(const Account& account) {
    for (auto it = account.trades.rbegin(); it != account.trades.rend(); ++it) {
        if (it->side == Side::buy) return it->price;
    }
    return 0;
}

// Moves both ways count: bought at 10.00, 10.60 and 9.40 both qualify. The test for 0 also
// prevents a division by zero.
bool moved_five_percent(double price, const Account& account) {
    const double bought = last_buy_price(account);
    return bought > 0 && std::fabs(price - bought) / bought >= 0.05;
}

}  // namespace

bool is_bot(std::string_view openid) { return openid.starts_with("bot_"); }

bool bot_trades(std::string_view openid) {
    // The length is tested first, which makes reading openid[4] valid and turns down ids such as
    // "bot_31".
    return openid.size() == 5 && is_bot(openid) && openid[4] >= '3' && openid[4] <= '7';
}

std::optional<Side> bot_decision(std::string_view bot, const Account& account,
                                 const BarCloses& market, int bar) {
    if (!bot_trades(bot) || bar < 0 || bar >= int(market.closes.size())) return std::nullopt;
    const double c = market.closes[bar];
    const auto ma5 = moving_average(market, bar, 5);
    const auto ma20 = moving_average(market, bar, 20);
    const auto ma60 = moving_average(market, bar, 60);
    const char kind = bot[4];
    if (account.shares <= 0) {
        bool buy = false;
        if (kind == '3' || kind == '4') buy = above(c, ma5);
        if (kind == '5') buy = above(c, ma20);
        if (kind == '7') buy = above(c, ma20) && above(c, ma60);
        // The previous bar closed at its upper limit.
        if (kind == '6' && bar >= 2) {
            // With a limit of 0.1 and a close of 10.00 two bars back, the previous close must
            // reach round2(11.00).
            buy = market.closes[bar - 1] >= round2(market.closes[bar - 2] * (1 + market.limit));
        }
        return buy ? std::optional(Side::buy) : std::nullopt;
    }
    bool sell = false;
    if (kind == '3') sell = moved_five_percent(c, account);
    if (kind == '4') sell = ma5 && c < *ma5;
    if (kind == '5' || kind == '7') sell = at_or_below(c, ma20);
    if (kind == '6') sell = moved_five_percent(c, account) || at_or_below(c, ma5);
    return sell ? std::optional(Side::sell) : std::nullopt;
}

Account play_bot(std::string_view bot, const BarCloses& market, int first_bar, int last_bar) {
    Account account;
    for (int bar = first_bar; bar <= last_bar; ++bar) {
        // A refused order is simply tried again on a later bar.
        if (const auto side = bot_decision(bot, account, market, bar))
            place_order(account, market, *side, bar);
    }
    return account;
}

}  // namespace realtime
