import { describe, expect, it } from 'vitest'
import type { RecordBook, Transaction } from '../../common/record-types'
import {
  annualizedReturn,
  periodPrompt,
  periodReport,
  reportOffered,
  rowRecord,
  type AppliedFilter,
  type PeriodReport,
} from '../../common/records/period-report'
import { NO_STATS, periodStats, type PeriodStats } from '../../common/records/period-stats'
import { bookEntries, recordRows } from '../../common/records/record-rows'
import { bookOfReturns, rec } from './fixtures'

const trades = (...ratios: number[]): Transaction[] => ratios.map((ratio) => ({ ratio }) as Transaction)

describe('offering the period report', () => {
  const applied: AppliedFilter = { hasFilter: true, startDate: '2024-01-01', endDate: '2024-01-31' }
  const offeredFor = (returns: number[], filter: AppliedFilter = applied) => {
    const book = bookOfReturns(returns)
    return reportOffered(filter, periodStats(Object.values(book).flat()), recordRows(bookEntries(book)))
  }

  it.each<[string, number[], AppliedFilter, boolean]>([
    ['a filter with both dates and returns', [5, -3], applied, true],
    ['no start date', [5, -3], { ...applied, startDate: '' }, false],
    ['no end date', [5, -3], { ...applied, endDate: '' }, false],
    ['dates picked but not applied', [5, -3], { ...applied, hasFilter: false }, false],
    ['nothing in the period', [], applied, false],
    ['an average that rounds to 0.0', [0.04, -0.02], applied, false],
  ])('%s', (_, returns, filter, offered) => {
    expect(offeredFor(returns, filter)).toBe(offered)
  })

  it('every row returning 0 is refused even with an average', () => {
    const rows = recordRows(bookEntries(bookOfReturns([0, 0])))
    expect(reportOffered(applied, { ...NO_STATS, totalCount: 2, avgReturn: 1 }, rows)).toBe(false)
  })
})

describe("a row's record", () => {
  const book: RecordBook = {
    '20240105': [
      rec({ session_id: 'other', stockName: '乙' }),
      rec({ session_id: 'first', stockName: '甲' }),
      rec({ session_id: 'second', stockName: '甲' }),
    ],
    '20240106': [rec({ session_id: 'nameless', stockName: '' })],
  }
  const rows = recordRows(bookEntries(book))

  it.each([
    ['the first of its day with the same stock name', 2, 'first'],
    ['a later record of the same stock finds the first', 3, 'first'],
    ['a record without a stock name reads "未知" and finds nothing', 4, undefined],
  ])('%s', (_, index, sessionId) => {
    expect(rowRecord(book, rows[index - 1])?.session_id).toBe(sessionId)
  })
})

describe('annualized return', () => {
  it.each([
    ['no return', 0, '2024-01-01', '2024-01-31', 0],
    ['a year', 10, '2023-01-01', '2024-01-01', 10],
    ['two years', 10, '2023-01-01', '2025-01-01', 4.9],
    ['30 days', 2, '2024-01-01', '2024-01-31', 27.2],
    ['one day when both dates are the same', 1, '2024-01-01', '2024-01-01', 3678.3],
    ['a period losing more than everything', -150, '2024-01-01', '2024-01-31', -100],
  ])('%s', (_, totalReturn, start, end, annual) => {
    expect(annualizedReturn(totalReturn, start, end)).toBe(annual)
  })
})

describe('period report data', () => {
  // Rows in book order: returns 5, −3, 0, 7, −1, −2; the last row has no record of its stock.
  const book: RecordBook = {
    '20240101': [rec({ stockName: '甲', totalReturnRate: 5, trainingDays: 3, transactions: trades(1, 0.5) })],
    '20240102': [rec({ stockName: '乙', totalReturnRate: -3, trainingDays: 6, transactions: trades(0.25) })],
    '20240103': [rec({ stockName: '丙', totalReturnRate: 0, trainingDays: 12, transactions: [] })],
    '20240104': [rec({ stockName: '丁', totalReturnRate: 7, trainingDays: 10, transactions: trades(0.75, 0.75, 0.75) })],
    '20240105': [rec({ stockName: '戊', totalReturnRate: -1, trainingDays: 5 })],
    '20240106': [rec({ stockName: '己', totalReturnRate: -2, trainingDays: 4 })],
  }
  const rows = recordRows(bookEntries(book)).map((row, i) => (i === 5 ? { ...row, stock: '庚 (-)' } : row))
  const report = periodReport(book, rows, { ...NO_STATS, totalReturn: 6 }, '2023-01-01', '2024-01-01')

  it('splits the returns into gains and losses', () => {
    expect(report.positive).toEqual({ count: 2, average: 6, extreme: 7 })
    expect(report.negative).toEqual({ count: 3, average: -2, extreme: -3 })
  })

  it('counts streaks in the rows’ order, a 0 with the wins', () => {
    expect([report.maxWinStreak, report.maxLossStreak]).toEqual([2, 2])
  })

  it('holds a row without record as 0 days', () => {
    // (3 + 6 + 12 + 10 + 5 + 0) / 6 = 6
    expect(report.holdingAverage).toBe(6)
    expect(report.holdingDistribution).toEqual({ '1-5天': 3, '6-10天': 2, '10+天': 1 })
  })

  it('averages trades and positions over the rows and the runs that traded', () => {
    // 6 trades over 6 rows; mean ratios 0.75, 0.25, 0.75 over the three runs that traded.
    expect(report.tradeFrequency).toBe(1)
    expect(report.averageRatio).toBeCloseTo(1.75 / 3)
    expect(report.maxRatio).toBe(1)
    expect(report.rowCount).toBe(6)
    expect(report.annualizedReturn).toBe(6)
  })

  it('no trades at all: positions 0', () => {
    const quiet = periodReport(bookOfReturns([1]), recordRows(bookEntries(bookOfReturns([1]))), NO_STATS, '2024-01-01', '2024-01-02')
    expect([quiet.averageRatio, quiet.maxRatio, quiet.tradeFrequency]).toEqual([0, 0, 0])
  })
})

describe('period prompt', () => {
  const stats: PeriodStats = {
    totalCount: 3,
    totalReturn: 12.5,
    avgReturn: 4.2,
    winRate: 100,
    maxDrawdown: 3.1,
    profitLossRatio: Infinity,
    volatility: 18.9,
    sharpeRatio: -0.12,
    calmarRatio: 1.35,
    sortinoRatio: 0,
  }
  const report: PeriodReport = {
    rowCount: 3,
    annualizedReturn: 27.2,
    positive: { count: 3, average: 4.1666, extreme: 6 },
    negative: { count: 0, average: 0, extreme: 0 },
    maxWinStreak: 3,
    maxLossStreak: 0,
    holdingAverage: 23 / 3,
    holdingDistribution: { '1-5天': 1, '6-10天': 1, '10+天': 1 },
    tradeFrequency: 1,
    averageRatio: 0.66,
    maxRatio: 1,
  }

  it('is the environment and the figures, line by line, ending in six blanks', () => {
    const expected =
      '\n' +
      '       ##用户使用澄岳训练营进行股票K线模拟训练，环境特征包含：\n' +
      '      - 匿名化训练：隐藏股票代码/名称、无时间显示\n' +
      '      - 核心展示要素：日K线（开/收/高/低价）、技术指标（MA/BOLL/VOL/RSI/KDJ/MACD）\n' +
      '      - 交易规则：买卖按当日收盘价结算\n' +
      '      - 可结合以下澄岳训练营功能制定训练计划：\n' +
      '        1. 自选训练：在自选股池里，随机选股训练\n' +
      '        2. 随机训练：在全市场里随机选股训练\n' +
      '        3. 精选训练：选定某个股进行训练\n' +
      '        4. 对战训练：可邀请好友或随机选对手，进行实时PK，收益比拼\n' +
      '        5. 强势训练：在10个强势股（每周选出涨幅超30%）里，随机选股训练\n' +
      '        6. 无限复盘：可回看训练时的走势图，买卖点，训练结果数据统计\n' +
      '        7. 无限重复训练：可对训练过的记录无限再次重复训练\n' +
      '        8. 仓位选择：训练时买卖仓位，可有100%/75%/50%/25%四档仓位选择\n' +
      '        9. 分析报告：用户每次训练后可查看报告，得到训练效果分析和建议\n' +
      '        10.训练目标设置：在训练开始前须先设置好训练目标，训练结束会有目标达成情况展示\n' +
      '      ## 基础训练数据\n' +
      '      - 报告编号：1718000000-ab12c\n' +
      '      - 训练周期：2024-01-01 至 2024-01-31\n' +
      '      - 总训练次数：3次\n' +
      '      - 收益表现：\n' +
      '        • 总收益：12.5%\n' +
      '        • 平均收益：4.2%\n' +
      '        • 年化收益：27.2%\n' +
      '        • 最大回撤：3.1%\n' +
      '      - 风险指标：\n' +
      '        • 夏普比率：-0.12\n' +
      '        • 卡玛比率：1.35\n' +
      '        • 波动率：18.9%\n' +
      '        • 索提诺比率：0\n' +
      '      - 交易特征：\n' +
      '        • 平均胜率：100%\n' +
      '        • 盈亏比：全胜\n' +
      '        • 平均持仓：7.7天\n' +
      '        • 平均仓位：70%\n' +
      '      - 高级特征：\n' +
      '        • 正收益平均：4.2%\n' +
      '        • 负收益平均：0.0%\n' +
      '        • 最长连赢：3次\n' +
      '        • 最长连损：0次\n' +
      '        • 单日最高交易：1.0次\n' +
      '      '
    const prompt = periodPrompt({ reportId: '1718000000-ab12c', startDate: '2024-01-01', endDate: '2024-01-31', stats, report })
    expect(prompt.split('\n')).toEqual(expected.split('\n'))
  })
})
