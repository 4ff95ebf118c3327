#pragma once

#include "realtime/battle_window.h"

namespace service_test {

// A window of 4 battle bars after one history bar: 10, then 10, 11, 12, 12.5.
inline realtime::BattleWindow small_window() {
    realtime::BattleWindow window;
    window.stock_code = "000001.SZ";
    window.stock_name = "平安银行";
    window.new_start_date = 20230701;
    window.start_date = 20240102;
    window.end_date = 20240108;
    window.market = {{10, 10, 11, 12, 12.5}, 0.1};
    window.start_index = 0;
    window.end_index = 4;
    return window;
}

}  // namespace service_test
