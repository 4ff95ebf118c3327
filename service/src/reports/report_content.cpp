/*
 * Writes the figures of a run or a period into a Document of headed sections. run_report and
 * period_report are the entry points; the helpers each build one section, and the suggestions come
 * from their own module. The figures arrive finished, so what happens here is formatting, choice
 * of wording and a little arithmetic for the charts. Sections appear in the order in which they
 * are listed at the end of each entry point.
 */
#include "reports/report_content.h"

#include <cstdio>

#include "core/dates.h"
#include "reports/suggestions.h"

namespace reports {

// A const at namespace scope is private to its file by default; the extern declarations in the
// header are what let other files link to these two.
const char* const kRunReportTitle = "专业分析报告";
const char* const kPeriodReportTitle = "阶段综合分析报告";

namespace {

constexpr const char* kRise = "#ef232a";
constexpr const char* kAccent = "#1a6df8";

std::string fixed(double value, int places) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    return text;
}
std::string pct(double value) { return fixed(value, 2) + "%"; }
// A date of 0 stands for no date and prints as a dash, as in the subtitle of a period without
// runs.
std::string dashed(int date) { return date ? core::format_dashed(date) : "—"; }

// Splits the 0 to 100 position at 33 and 67, both included in the outer parts, and judges it by
// the side of the trade. A buy at 20 reads 低位（有利）, a sale at 20 reads 低位（不利）, and 50 gets no
// verdict either way.
std::string range_word(double position, bool buy) {
    const char* place = position <= 33 ? "低位" : position >= 67 ? "高位" : "中位";
    const bool good = buy ? position <= 33 : position >= 67;
    const bool poor = buy ? position >= 67 : position <= 33;
    return std::string(place) + (good ? "（有利）" : poor ? "（不利）" : "");
}

Section core_figures(const RunAnalysis& a) {
    Table table{{"指标", "数值"}, {}};
    table.rows = {{"初始资金", fixed(a.run.investment, 2) + " 元"},
                  {"最终净值", fixed(a.final_equity, 2) + " 元"},
                  {"累计收益率", pct(a.total_return)},
                  {"最大回撤", pct(a.max_drawdown)},
                  {"交易胜率", pct(a.win_rate) + "（" + std::to_string(a.sales) + " 笔卖出）"},
                  {"盈亏比", profit_loss_text(a.gains, a.losses)},
                  {"交易次数", std::to_string(a.trades.size()) + " 次"},
                  {"训练天数", std::to_string(a.dates.size()) + " 天"}};
    Section section{"核心指标表现", {table}};
    // Tells the reader that the table rests on fewer trades than were recorded; with none skipped
    // the note is left out.
    if (a.skipped_trades > 0) {
        section.blocks.push_back(Paragraph{"有 " + std::to_string(a.skipped_trades) +
                                           " 笔交易与行情或账户不符，未计入以上数字。"});
    }
    return section;
}

Section goal_verdicts(const RunAnalysis& a) {
    Section section{"目标达成情况", {}};
    // Returns early so that an empty goal list gives a sentence and not a table with a bare
    // header.
    if (a.goals.empty()) {
        section.blocks.push_back(Paragraph{"本次训练未设置具体目标。"});
        return section;
    }
    Table table{{"目标", "目标值", "实际值", "状态"}, {}};
    for (const auto& v : a.goals) {
        // This one goal is a ratio and the others are percentages: 1.5 prints as 1.50:1, while 10
        // prints as 10.0%. The comparison depends on the exact goal name.
        const bool ratio = v.goal.name == "profitLossRatio";
        const std::string unit = ratio ? ":1" : "%";
        // actual is already text. 全胜 is a word and not a number, so it goes without the unit.
        table.rows.push_back({v.goal.title, fixed(v.goal.value, ratio ? 2 : 1) + unit,
                              v.actual == "全胜" ? v.actual : v.actual + unit,
                              v.achieved ? "已达成" : "未达成"});
    }
    section.blocks.push_back(table);
    return section;
}

// Needs at least one close, and closes and equity as long as dates, because all three are read by
// the same index.
Section against_holding(const RunAnalysis& a) {
    const double gap = a.total_return - a.buy_and_hold;
    // The wording carries the direction, so the gap is printed without a minus sign: -3.2 reads as
    // 落后 3.20.
    std::string verdict = gap >= 0 ? "跑赢买入持有 " + fixed(gap, 2) + " 个百分点。"
                                   : "落后买入持有 " + fixed(-gap, 2) + " 个百分点。";
    LineChart chart;
    const double first_close = a.closes.front();
    Series equity{"账户净值", kAccent, {}}, price{"股价", kRise, {}};
    for (std::size_t i = 0; i < a.dates.size(); ++i) {
        chart.labels.push_back(dashed(a.dates[i]));
        // Both lines are brought to a base of 100 because a LineChart has one value scale; raw
        // equity would flatten the price. Equity of 550000 on 500000 plots at 110, and a close of
        // 9.5 after a first close of 10 plots at 95.
        equity.values.push_back(a.equity[i] / a.run.investment * 100);
        price.values.push_back(a.closes[i] / first_close * 100);
    }
    chart.series = {equity, price};
    return {"收益与买入持有对比",
            {Paragraph{"同一区间内，在首日收盘买入并持有到最后一天的收益为 " + pct(a.buy_and_hold) +
                       "，本次训练收益为 " + pct(a.total_return) + "，" + verdict},
             Paragraph{"下图以首日为100，对比账户净值与股价的走势。"}, chart}};
}

Section judged_trades(const RunAnalysis& a) {
    Section section{"交易记录评估", {}};
    if (a.trades.empty()) {
        section.blocks.push_back(Paragraph{"本次训练没有交易。"});
        return section;
    }
    section.blocks.push_back(Paragraph{"区间最低价 " + fixed(a.window_low, 2) + " 元，最高价 " +
                                       fixed(a.window_high, 2) +
                                       " 元；价格位置以区间最低为0%、最高为100%。"});
    Table table{{"日期", "操作", "价格", "数量", "区间位置", "评估"}, {}};
    for (const auto& t : a.trades) {
        std::string judgement;
        // A buy is judged by its size and the loss it went through, a sale by its length and
        // result, so the two sides fill the last column from different fields.
        if (t.trade.buy) {
            judgement = "持仓占净值 " + fixed(t.exposure, 1) + "%，持有期最大浮亏占净值 " +
                        fixed(t.risk, 1) + "%";
        } else {
            // outcome is optional; without one the cell shows a dash and not a return of zero.
            judgement = "持有 " + std::to_string(t.holding_days) + " 天，相对买入价 " +
                        (t.outcome ? pct(*t.outcome) : "—");
        }
        table.rows.push_back({dashed(t.trade.date), t.trade.buy ? "买入" : "卖出",
                              fixed(t.price, 2), std::to_string(t.trade.shares) + " 股",
                              fixed(t.range_position, 0) + "% " + range_word(t.range_position, t.trade.buy),
                              judgement});
    }
    section.blocks.push_back(table);
    return section;
}

Section risk_control(const RunAnalysis& a) {
    Section section{"风险控制", {}};
    // The 0.5% and the order by depth named in this text describe a.episodes as it arrives.
    // Nothing is filtered or sorted here, so the sentence must change together with the code that
    // fills the list.
    section.blocks.push_back(Paragraph{"最大回撤 " + pct(a.max_drawdown) + "。以下为净值从高点回落超过0.5%的区间（按深度排列）。"});
    if (a.episodes.empty()) {
        section.blocks.push_back(Paragraph{"净值没有出现明显回撤。"});
        return section;
    }
    Table table{{"高点日期", "低点日期", "修复日期", "回撤幅度"}, {}};
    for (const auto& e : a.episodes) {
        // A recovery date of 0 means that the peak was not reached again, which deserves a word of
        // its own and not the dash of dashed().
        table.rows.push_back({dashed(e.peak_date), dashed(e.trough_date),
                              e.recovery_date ? dashed(e.recovery_date) : "未修复", pct(e.depth)});
    }
    section.blocks.push_back(table);
    return section;
}

Section advice(std::vector<std::string> items) { return {"改进建议", {Bullets{std::move(items)}}}; }

}  // namespace

Document run_report(const RunAnalysis& a) {
    Document doc;
    doc.title = kRunReportTitle;
    doc.subtitle = a.run.stock_name + " " + a.run.stock_code + " · " + dashed(a.run.start_date) +
                   " 至 " + dashed(a.run.end_date) + " · 训练ID " + a.run.session_id;
    // against_holding reads the first close without a check, so a run has to have at least one day
    // before it gets here.
    doc.sections = {core_figures(a), goal_verdicts(a), against_holding(a), judged_trades(a),
                    risk_control(a), advice(run_suggestions(a))};
    return doc;
}

// p and runs should describe the same runs: the tables at the top come from p, the cumulative line
// and the closing list from runs.
Document period_report(const PeriodAnalysis& p, const std::vector<RunAnalysis>& runs,
                       int unreadable) {
    Document doc;
    doc.title = kPeriodReportTitle;
    doc.subtitle = dashed(p.first_date) + " 至 " + dashed(p.last_date) + " · 共 " +
                   std::to_string(p.runs) + " 次训练";
    Table stats{{"指标", "数值"}, {}};
    // The profit and loss ratio has three outcomes: sums of 30 and 12 give 2.50, profit without
    // any loss gives 全胜, and neither gives a dash. Testing loss_sum first avoids dividing by zero.
    stats.rows = {{"训练次数", std::to_string(p.runs)},
                  {"总收益", pct(p.total_return)},
                  {"平均收益", pct(p.average_return)},
                  {"胜率", pct(p.win_rate)},
                  {"最好 / 最差", pct(p.best) + " / " + pct(p.worst)},
                  {"最大回撤", pct(p.max_drawdown)},
                  {"盈亏比", p.loss_sum > 0 ? fixed(p.profit_sum / p.loss_sum, 2)
                                            : p.profit_sum > 0 ? "全胜" : "-"},
                  {"年化波动率", pct(p.volatility)},
                  {"夏普比率", fixed(p.sharpe, 2)},
                  {"索提诺比率", fixed(p.sortino, 2)},
                  {"卡玛比率", fixed(p.calmar, 2)},
                  {"跑赢买入持有", pct(p.beat_buy_and_hold)}};
    Section core{"核心指标表现", {stats}};
    if (unreadable > 0) {
        core.blocks.push_back(Paragraph{"另有 " + std::to_string(unreadable) +
                                        " 条记录缺少行情或字段，未计入统计。"});
    }

    // Labels and values are added in pairs, since draw_chart reads both by one index. A period
    // without runs still brings its buckets, so the chart then shows bars of height 0.
    BarChart distribution{{}, {}, kAccent};
    for (const auto& b : p.return_distribution) {
        distribution.labels.push_back(b.label);
        distribution.values.push_back(b.count);
    }
    Section returns{"收益分布与连续性",
                    {distribution,
                     Paragraph{"最长连续盈利 " + std::to_string(p.max_win_streak) +
                               " 次，最长连续亏损 " + std::to_string(p.max_loss_streak) + " 次。"}}};
    LineChart path;
    Series cumulative{"累计收益（%）", kRise, {}};
    double sum = 0;
    for (const auto& run : runs) {
        // Returns are added and not compounded, in line with total_return: 5, -2 and 3 plot as 5,
        // 3 and 6. The order of runs is the order of the line, so they have to come oldest first.
        sum += run.total_return;
        path.labels.push_back(dashed(run.run.end_date));
        cumulative.values.push_back(sum);
    }
    path.series = {cumulative};
    returns.blocks.push_back(path);

    Table habits{{"项目", "数值"}, {}};
    habits.rows = {{"平均每次交易次数", fixed(p.average_trades, 1)},
                   {"平均仓位", pct(p.average_ratio)},
                   {"最大仓位", pct(p.max_ratio)},
                   {"平均持仓天数", fixed(p.average_holding_days, 1)}};
    // One row per bucket, added after the fixed rows, so a change to the buckets needs no change
    // here.
    for (const auto& b : p.holding_distribution)
        habits.rows.push_back({"持仓 " + b.label, std::to_string(b.count) + " 笔"});
    Section risk{"风险控制", {habits}};

    Table list{{"结束日期", "标的", "收益率", "最大回撤", "买入持有"}, {}};
    for (const auto& run : runs) {
        list.rows.push_back({dashed(run.run.end_date), run.run.stock_name, pct(run.total_return),
                             pct(run.max_drawdown), pct(run.buy_and_hold)});
    }
    doc.sections = {core, returns, risk, advice(period_suggestions(p)), {"训练明细", {list}}};
    return doc;
}

}  // namespace reports
