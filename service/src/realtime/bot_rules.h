#pragma once

#include <optional>
#include <string_view>

#include "realtime/trading_rules.h"

// The bots "bot_3" to "bot_7": on every new bar each decides from the closes shown so far
// whether to buy when flat or to sell when holding. Other bot ids never trade.
namespace realtime {

bool is_bot(std::string_view openid);
bool bot_trades(std::string_view openid);

// The order the bot wants at `bar` given its account (nothing when it waits); the rules of
// place_order still decide whether it goes through.
std::optional<Side> bot_decision(std::string_view bot, const Account& account,
                                 const BarCloses& market, int bar);

// The bot's whole run: a decision on every bar from first_bar to last_bar, booked by the rules.
Account play_bot(std::string_view bot, const BarCloses& market, int first_bar, int last_bar);

}  // namespace realtime
