// The period report: when it is offered, the figures it adds to the period statistics, and the
// prompt the report service reads as it stands.
import { fixed1, largest, percentText, round1, smallest, toNumber } from '../numbers'
import type { RecordBook, ResultRecord, Transaction } from '../record-types'
import { average, profitLossText, type PeriodStats } from './period-stats'
import type { RecordRow } from './record-rows'

export interface AppliedFilter {
  hasFilter: boolean
  /** Picker values YYYY-MM-DD, empty when not set. */
  startDate: string
  endDate: string
}

export interface ReturnSide {
  count: number
  average: number
  /** The largest gain, or the deepest loss. */
  extreme: number
}

export type HoldingBucket = '1-5天' | '6-10天' | '10+天'

export interface PeriodReport {
  rowCount: number
  annualizedReturn: number
  positive: ReturnSide
  negative: ReturnSide
  maxWinStreak: number
  maxLossStreak: number
  holdingAverage: number
  holdingDistribution: Record<HoldingBucket, number>
  tradeFrequency: number
  averageRatio: number
  maxRatio: number
}

export function reportOffered(filter: AppliedFilter, stats: PeriodStats, rows: readonly RecordRow[]): boolean {
  return (
    filter.hasFilter &&
    filter.startDate !== '' &&
    filter.endDate !== '' &&
    stats.totalCount > 0 &&
    stats.avgReturn !== 0 &&
    rows.some((row) => toNumber(row.returnRate) !== 0)
  )
}

/** The row's record: the first of its day whose stock name is the row's stock text up to the first blank. */
export function rowRecord(book: RecordBook, row: RecordRow): ResultRecord | undefined {
  const name = row.stock.split(' ')[0]
  return book[row.rawDate]?.find((record) => record?.stockName === name)
}

const MS_PER_DAY = 86_400_000

function pickerDayNumber(pickerDate: string): number {
  const [year, month, day] = pickerDate.split('-').map(Number)
  return Date.UTC(year, month - 1, day) / MS_PER_DAY
}

/**
 * The period's total return compounded to a year over the picked range. A total loss of 100 % or
 * more (the period sums its runs) has no yearly rate but the loss of everything.
 */
export function annualizedReturn(totalReturn: number, startDate: string, endDate: string): number {
  if (totalReturn === 0) return 0
  const days = Math.max(1, Math.ceil(pickerDayNumber(endDate) - pickerDayNumber(startDate)))
  const growth = 1 + totalReturn / 100
  if (growth <= 0) return -100
  return round1(100 * (growth ** (365 / days) - 1))
}


function returnSide(returns: readonly number[], extreme: (values: readonly number[]) => number): ReturnSide {
  return { count: returns.length, average: average(returns), extreme: extreme(returns) }
}

function longestRun(flags: readonly boolean[]): number {
  let longest = 0
  let current = 0
  for (const flag of flags) {
    current = flag ? current + 1 : 0
    longest = Math.max(longest, current)
  }
  return longest
}

/** Longest runs of consecutive returns at or above 0, and below 0, in the order given. */
export function streaks(returns: readonly number[]): { maxWinStreak: number; maxLossStreak: number } {
  return { maxWinStreak: longestRun(returns.map((r) => r >= 0)), maxLossStreak: longestRun(returns.map((r) => r < 0)) }
}

function holdingBucket(days: number): HoldingBucket {
  if (days <= 5) return '1-5天'
  return days <= 10 ? '6-10天' : '10+天'
}

/** How many runs lasted up to 5 days, up to 10, and longer. */
export function holdingDistribution(days: readonly number[]): Record<HoldingBucket, number> {
  const distribution: Record<HoldingBucket, number> = { '1-5天': 0, '6-10天': 0, '10+天': 0 }
  for (const d of days) distribution[holdingBucket(d)] += 1
  return distribution
}

/**
 * Position sizing over the runs that traded: the mean of each run's mean position ratio, and the
 * largest ratio of any trade; 0 for both without trades.
 */
export function positionSizing(tradeLists: readonly (readonly Pick<Transaction, 'ratio'>[])[]): { averageRatio: number; maxRatio: number } {
  const traded = tradeLists.filter((list) => list.length > 0)
  return {
    averageRatio: average(traded.map((list) => average(list.map((t) => toNumber(t.ratio))))),
    maxRatio: largest(traded.flat().map((t) => toNumber(t.ratio))),
  }
}

const transactionsOf = (record: ResultRecord | undefined) =>
  Array.isArray(record?.transactions) ? record.transactions : []

/** Rows in their current order; the range is the applied filter's picker dates. */
export function periodReport(
  book: RecordBook,
  rows: readonly RecordRow[],
  stats: PeriodStats,
  startDate: string,
  endDate: string,
): PeriodReport {
  const returns = rows.map((row) => toNumber(row.returnRate))
  const records = rows.map((row) => rowRecord(book, row))
  const days = records.map((record) => (record ? toNumber(record.trainingDays) : 0))
  return {
    rowCount: rows.length,
    annualizedReturn: annualizedReturn(stats.totalReturn, startDate, endDate),
    positive: returnSide(returns.filter((r) => r > 0), largest),
    negative: returnSide(returns.filter((r) => r < 0), smallest),
    ...streaks(returns),
    holdingAverage: average(days),
    holdingDistribution: holdingDistribution(days),
    tradeFrequency: average(records.map((record) => transactionsOf(record).length)),
    ...positionSizing(records.map(transactionsOf)),
  }
}

const ENVIRONMENT: readonly [number, string][] = [
  [7, '##用户使用澄岳训练营进行股票K线模拟训练，环境特征包含：'],
  [6, '- 匿名化训练：隐藏股票代码/名称、无时间显示'],
  [6, '- 核心展示要素：日K线（开/收/高/低价）、技术指标（MA/BOLL/VOL/RSI/KDJ/MACD）'],
  [6, '- 交易规则：买卖按当日收盘价结算'],
  [6, '- 可结合以下澄岳训练营功能制定训练计划：'],
  [8, '1. 自选训练：在自选股池里，随机选股训练'],
  [8, '2. 随机训练：在全市场里随机选股训练'],
  [8, '3. 精选训练：选定某个股进行训练'],
  [8, '4. 对战训练：可邀请好友或随机选对手，进行实时PK，收益比拼'],
  [8, '5. 强势训练：在10个强势股（每周选出涨幅超30%）里，随机选股训练'],
  [8, '6. 无限复盘：可回看训练时的走势图，买卖点，训练结果数据统计'],
  [8, '7. 无限重复训练：可对训练过的记录无限再次重复训练'],
  [8, '8. 仓位选择：训练时买卖仓位，可有100%/75%/50%/25%四档仓位选择'],
  [8, '9. 分析报告：用户每次训练后可查看报告，得到训练效果分析和建议'],
  [8, '10.训练目标设置：在训练开始前须先设置好训练目标，训练结束会有目标达成情况展示'],
]


export interface PeriodPromptInput {
  /** A new id in the form of a run's session_id. */
  reportId: string
  startDate: string
  endDate: string
  stats: PeriodStats
  report: PeriodReport
}

export function periodPrompt({ reportId, startDate, endDate, stats, report }: PeriodPromptInput): string {
  const lines: [number, string][] = [
    ...ENVIRONMENT,
    [6, '## 基础训练数据'],
    [6, `- 报告编号：${reportId}`],
    [6, `- 训练周期：${startDate} 至 ${endDate}`],
    [6, `- 总训练次数：${report.rowCount}次`],
    [6, '- 收益表现：'],
    [8, `• 总收益：${stats.totalReturn}%`],
    [8, `• 平均收益：${stats.avgReturn}%`],
    [8, `• 年化收益：${report.annualizedReturn}%`],
    [8, `• 最大回撤：${stats.maxDrawdown}%`],
    [6, '- 风险指标：'],
    [8, `• 夏普比率：${stats.sharpeRatio}`],
    [8, `• 卡玛比率：${stats.calmarRatio}`],
    [8, `• 波动率：${stats.volatility}%`],
    [8, `• 索提诺比率：${stats.sortinoRatio}`],
    [6, '- 交易特征：'],
    [8, `• 平均胜率：${stats.winRate}%`],
    [8, `• 盈亏比：${profitLossText(stats.profitLossRatio)}`],
    [8, `• 平均持仓：${fixed1(report.holdingAverage)}天`],
    [8, `• 平均仓位：${percentText(round1(report.averageRatio))}%`],
    [6, '- 高级特征：'],
    [8, `• 正收益平均：${fixed1(report.positive.average)}%`],
    [8, `• 负收益平均：${fixed1(report.negative.average)}%`],
    [8, `• 最长连赢：${report.maxWinStreak}次`],
    [8, `• 最长连损：${report.maxLossStreak}次`],
    [8, `• 单日最高交易：${fixed1(report.tradeFrequency)}次`],
  ]
  return `\n${lines.map(([blanks, line]) => `${' '.repeat(blanks)}${line}\n`).join('')}      `
}
