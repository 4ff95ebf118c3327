#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Codes, boards, names and price limits of the stocks the client trains on.
namespace market {

// "000001.SZ" for a code of a board the client knows (SZ 000/001/002/003/300/301,
// SH 600/601/603/605); nullopt for anything else.
std::optional<std::string> board_of(std::string_view ts_code);
bool is_supported_code(std::string_view ts_code);
// Upper-cases the suffix and accepts the exchange-prefix form as well: "sz000001" → "000001.SZ".
std::optional<std::string> normalize_ts_code(std::string_view text);

// Full-width letters and digits made plain, spaces removed: "万 科Ａ" → "万科A".
std::string clean_name(std::string_view name);
// Drops the marks a name carries for one day only (XD, XR, DR ex-dates; N, C first days).
std::string display_name(std::string_view day_name);
bool is_st_name(std::string_view name);

// Daily limit as a fraction of the previous close: ST 5 %, ChiNext 20 % from 2020-08-24,
// otherwise 10 %.
double limit_rate(std::string_view ts_code, bool st, int date);
// Limit prices in thousandths of a yuan, rounded to the fen as the exchange does.
std::int64_t limit_up_price(std::int64_t previous_close, double rate);
std::int64_t limit_down_price(std::int64_t previous_close, double rate);

}  // namespace market
