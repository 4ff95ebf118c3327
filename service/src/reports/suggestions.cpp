/*
 * Turns the figures of a run or a period analysis into three sentences of advice. Both entry
 * points test their thresholds in a fixed order, append one sentence for each that is crossed, and
 * pass the list to first_three, which pads it with general advice or cuts it. The order of the
 * tests is therefore the priority: a fourth finding is dropped, so moving a test changes what the
 * user gets to see.
 */
#include "reports/suggestions.h"

#include <cstdio>

namespace reports {

namespace {

constexpr std::size_t kSuggestions = 3;

std::string f1(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

struct Average {
    double sum = 0;
    int count = 0;
    void add(double v) {
        sum += v;
        ++count;
    }
    // With nothing added this reads 0, which would pass a "below" test, so the callers check count
    // first.
    double value() const { return count ? sum / count : 0; }
};

// With five findings the first three stay; with one, the first two fallbacks follow it. Callers
// must pass at least three fallbacks, or resize would fill the gap with empty strings.
std::vector<std::string> first_three(std::vector<std::string> found,
                                     const std::vector<std::string>& fallbacks) {
    for (const auto& text : fallbacks) {
        if (found.size() >= kSuggestions) break;
        found.push_back(text);
    }
    found.resize(kSuggestions);
    return found;
}

}  // namespace

std::vector<std::string> run_suggestions(const RunAnalysis& a) {
    std::vector<std::string> found;
    Average buy_position, sell_position, exposure, holding;
    double worst_risk = 0;
    // Entry position, exposure and risk come from the buys, exit position and holding time from
    // the sales, so each average covers one side only.
    for (const auto& t : a.trades) {
        if (t.trade.buy) {
            buy_position.add(t.range_position);
            exposure.add(t.exposure);
            worst_risk = std::max(worst_risk, t.risk);
        } else {
            sell_position.add(t.range_position);
            holding.add(t.holding_days);
        }
    }
    const auto bars = a.dates.size();
    if (a.trades.empty()) {
        found.push_back("本次训练没有交易，区间内股价变动 " + f1(a.buy_and_hold) +
                        "%。下次在出现明确的买点信号（如放量突破或回踩均线）时，先用25%仓位试仓。");
    }
    if (a.max_drawdown > 15) {
        found.push_back("最大回撤达到 " + f1(a.max_drawdown) +
                        "%，超过15%。建议单笔亏损达到8%时坚决止损，并把单次仓位控制在50%以内。");
    }
    if (worst_risk > 10) {
        found.push_back("单笔持仓期间的最大浮亏达到净值的 " + f1(worst_risk) +
                        "%。重仓买入前先确定止损位，让一笔交易的风险不超过净值的5%。");
    }
    // The margin is in percentage points: with buy and hold at 12.0, a return of 6.9 triggers this
    // and 7.0 does not.
    if (a.total_return < a.buy_and_hold - 5) {
        found.push_back("收益 " + f1(a.total_return) + "% 落后于同期买入持有的 " +
                        f1(a.buy_and_hold) + "%。趋势向上时不要过早离场，可在价格站稳均线时继续持有。");
    }
    if (buy_position.count && buy_position.value() > 67) {
        found.push_back("买入价平均位于区间的 " + f1(buy_position.value()) +
                        "% 高位，追高明显。尝试等待回调到区间中下部再分批买入。");
    }
    if (sell_position.count && sell_position.value() < 33) {
        found.push_back("卖出价平均位于区间的 " + f1(sell_position.value()) +
                        "% 低位，多在下跌后才离场。可提前设定止盈位，并在跌破关键均线时及时减仓。");
    }
    if (a.sales >= 2 && a.win_rate < 40) {
        found.push_back("交易胜率只有 " + f1(a.win_rate) +
                        "%。减少凭感觉的交易，只在两个以上信号同时出现时出手。");
    }
    if (a.sales && a.losses > 0 && a.gains < a.losses) {
        found.push_back("盈亏比为 " + profit_loss_text(a.gains, a.losses) +
                        "，亏损单亏得比盈利单赚得多。坚持“截断亏损，让利润奔跑”：亏损及时止损，盈利单设移动止盈。");
    }
    // More than one trade per three bars: over 30 bars, 10 trades pass (30 > 30 is false) and 11
    // trigger it. Multiplying avoids the rounding of an integer division.
    if (bars && a.trades.size() * 3 > bars) {
        found.push_back("在 " + std::to_string(bars) + " 个交易日里交易了 " +
                        std::to_string(a.trades.size()) + " 次，交易偏频繁。给每笔交易写下理由，减少冲动交易。");
    }
    if (holding.count && holding.value() < 3 && a.total_return < 0) {
        found.push_back("平均持仓只有 " + f1(holding.value()) +
                        " 天且整体亏损，短线进出没有带来收益。试着在趋势明确后持有更长时间。");
    }
    return first_three(
        std::move(found),
        {a.run.goals.empty() ? "本次训练没有设定目标。下次训练前设定收益率和最大回撤目标，训练后对照检查。"
                             : "保持对目标的检查：训练前写下计划，训练后对照“目标达成情况”复盘。",
         "本次最大回撤 " + f1(a.max_drawdown) + "%，收益 " + f1(a.total_return) +
             "%。在不同走势（上涨、震荡、下跌）的股票上重复训练，检验方法是否稳定。",
         "用复盘功能回看每笔买卖点，记录当时的理由与情绪，找出可以重复的成功模式。"});
}

std::vector<std::string> period_suggestions(const PeriodAnalysis& p) {
    std::vector<std::string> found;
    if (p.max_drawdown > 15) {
        found.push_back("期间单次训练的最大回撤达到 " + f1(p.max_drawdown) +
                        "%。为每次训练设定止损线（如8%），并把单次仓位控制在50%以内。");
    }
    // With one or two runs a single result moves the share by 50 points or more, so the rate is
    // judged from three runs on.
    if (p.runs >= 3 && p.win_rate < 50) {
        found.push_back("盈利的训练只占 " + f1(p.win_rate) +
                        "%。挑选走势清晰的股票练习，先提高判断的准确率，再追求收益。");
    }
    if (p.max_loss_streak >= 3) {
        found.push_back("出现过连续 " + std::to_string(p.max_loss_streak) +
                        " 次亏损。连续亏损两次后暂停，先复盘原因再继续训练。");
    }
    if (p.runs >= 3 && p.beat_buy_and_hold < 50) {
        found.push_back("只有 " + f1(p.beat_buy_and_hold) +
                        "% 的训练跑赢了买入持有。减少频繁进出，在趋势中多持有一段时间。");
    }
    // Both must hold: one full position among small ones (maximum 100, average 60) is not enough.
    if (p.max_ratio >= 100 && p.average_ratio > 75) {
        found.push_back("平均仓位 " + f1(p.average_ratio) +
                        "%，经常满仓。尝试先用25%或50%仓位建仓，确认方向后再加仓。");
    }
    if (p.average_trades > 10) {
        found.push_back("每次训练平均交易 " + f1(p.average_trades) +
                        " 次，偏频繁。给每笔交易写下买入理由和退出条件。");
    }
    return first_three(
        std::move(found),
        {"期间平均收益 " + f1(p.average_return) + "%，胜率 " + f1(p.win_rate) +
             "%。保持每周固定次数的训练，并按周比较这两个数字的变化。",
         "对收益最好的一次（" + f1(p.best) + "%）和最差的一次（" + f1(p.worst) +
             "%）分别复盘，找出差别所在。",
         "为下一阶段设定明确目标：平均收益、最大回撤和胜率各一个，训练后逐项对照。"});
}

}  // namespace reports
