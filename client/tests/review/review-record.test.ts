import { describe, expect, it } from 'vitest'
import type { Bar } from '../../chart/bar'
import type { ResultRecord } from '../../common/record-types'
import { playerBadges, tradeArrows } from '../../common/review/review-marks'
import {
  cleanTransactions,
  comparisonRows,
  NO_SERIES_FIGURES,
  opponentRecord,
  reviewPrompt,
  reviewTradeRows,
  seriesFigures,
  targetStatus,
} from '../../common/review/review-record'

const bar = (date: string, open: number, close: number, low: number, high: number): Bar => [date, open, close, low, high, 1000]
const bars: Bar[] = [bar('20240102', 10, 10.5, 9.8, 10.8), bar('20240103', 10.5, 11, 10.2, 11.5), bar('20240104', 11, 10.6, 10.4, 11.2)]

describe('cleaning stored trades', () => {
  it.each([
    ['numeric text becomes numbers', { date: '20240103', action: '买入', price: '10.5', shares: '200', ratio: '0.5' }, { price: 10.5, shares: 200, ratio: 0.5 }],
    ['an unreadable ratio is a whole position', { date: '20240103', action: '卖出', price: 11, shares: 100, ratio: 'x' }, { ratio: 1 }],
    ['the text 1 as ratio is a whole position', { date: '20240103', action: '卖出', price: 11, shares: 100, ratio: '1' }, { ratio: 1 }],
    ['an unreadable last price is the trade price', { date: '20240103', action: '卖出', price: 11, shares: 100, ratio: 1, lastprice: '' }, { lastprice: 11 }],
  ])('%s', (_, trade, expected) => {
    expect(cleanTransactions([trade])[0]).toMatchObject(expected)
  })

  it.each([
    ['another action', { date: '20240103', action: '持有', price: 1, shares: 100 }],
    ['no date', { date: '', action: '买入', price: 1, shares: 100 }],
    ['an unreadable price', { date: '20240103', action: '买入', price: 'abc', shares: 100 }],
    ['no shares', { date: '20240103', action: '买入', price: 1 }],
    ['not an object', null],
  ])('drops a trade with %s', (_, trade) => {
    expect(cleanTransactions([trade])).toEqual([])
  })

  it('reads a missing or odd list as no trades', () => {
    expect(cleanTransactions(undefined)).toEqual([])
    expect(cleanTransactions('[]')).toEqual([])
  })
})

describe('goal status', () => {
  const goal = (name: string, value: string) => ({ title: name, name, value }) as never
  const record = { totalReturnRate: 5, winRate: '60.00', maxDrawdown: '4.00', profitLossRatio: '全胜' } as Partial<ResultRecord>
  it.each([
    [[], '无目标'],
    [[goal('totalReturnRate', '5'), goal('winRate', '60'), goal('maxDrawdown', '4'), goal('profitLossRatio', '3')], '全达标'],
    [[goal('totalReturnRate', '10'), goal('maxDrawdown', '5')], '部分达标'],
    [[goal('totalReturnRate', '10'), goal('maxDrawdown', '3')], '全未达标'],
  ])('%j → %s', (goals, status) => {
    expect(targetStatus(goals, record)).toBe(status)
  })
})

describe('header figures over the loaded series', () => {
  it('measures against the first open', () => {
    // base 10, newest close 10.6, highest 11.5, lowest 9.8
    expect(seriesFigures(bars)).toEqual({
      closingPrice: '10.60', openPrice: '11.00', highPrice: '11.50', lowPrice: '9.80', change: 0.6, changeRate: 6, amplitude: 17,
    })
  })

  it('shows dashes before anything is loaded', () => {
    expect(seriesFigures([])).toBe(NO_SERIES_FIGURES)
  })
})

describe('marks of a reviewed run', () => {
  const trades = cleanTransactions([
    { date: '2024-01-04', action: '卖出', price: 10.6, shares: 100, ratio: '1' },
    { date: '20240103', action: '买入', price: 11, shares: '100', ratio: 0.5 },
    { date: '20231229', action: '买入', price: 9, shares: 100, ratio: 1 },
  ])

  it('puts an arrow on the day of each trade and none on a day without a bar', () => {
    const marks = tradeArrows(bars, trades)
    expect(marks.map((m) => [m.name, m.coord, m.symbolRotate, m.symbolOffset])).toEqual([
      ['S100', ['20240104', 11.2], 180, [0, -6]],
      ['B50', ['20240103', 10.2], 0, [0, 6]],
    ])
  })

  it('draws battle trades as badges, the opponent farther out', () => {
    const own = playerBadges(bars, trades, '我')
    const theirs = playerBadges(bars, trades, '他')
    expect(own.map((m) => [m.name, m.symbolSize, m.symbolOffset])).toEqual([['我', 18, [0, -8]], ['我', 18, [0, 8]]])
    expect(theirs.map((m) => m.symbolOffset)).toEqual([[0, -24], [0, 24]])
    expect(own[0].symbol).toMatch(/^image:\/\/data:image\/svg\+xml/)
    expect(own[0].label).toEqual({ show: false })
  })
})

describe('battle comparison', () => {
  it('marks the better side of each figure; 全胜 beats any ratio', () => {
    const rows = comparisonRows(
      { totalReturnRate: 3.456, maxDrawdown: '2.00', winRate: '50.00', profitLossRatio: '3.00' },
      { totalReturnRate: -1, maxDrawdown: '1.00', winRate: '50.00', profitLossRatio: '全胜' },
    )
    expect(rows.map((r) => [r.title, r.own, r.opponent, r.ownVerdict, r.opponentVerdict])).toEqual([
      ['绝对收益', '3.46%', '-1.00%', 'win', 'lose'],
      ['最大回撤', '2.00%', '1.00%', 'lose', 'win'],
      ['交易胜率', '50.00%', '50.00%', 'draw', 'draw'],
      ['盈亏比', '3.00', '全胜', 'lose', 'win'],
    ])
  })

  it.each([
    ['a record as JSON text', { code: 200, user2_result: '{"totalReturnRate":2}' }, { totalReturnRate: 2 }],
    ['a record as an object', { code: 200, user2_result: { winRate: '1' } }, { winRate: '1' }],
    ['another code', { code: 0, user2_result: '{}' }, null],
    ['broken JSON', { code: 200, user2_result: '{' }, null],
    ['no body', null, null],
  ])('reads the opponent from %s', (_, answer, expected) => {
    expect(opponentRecord(answer)).toEqual(expected)
  })
})

describe('trade rows and the report prompt', () => {
  const trades = cleanTransactions([{ date: '20240103', action: '买入', price: 11, shares: 250, ratio: 0.07 }])

  it('shows the position in percent and whole lots', () => {
    expect(reviewTradeRows(trades)).toEqual([{ date: '20240103', action: '买入', position: '仓位:7%', lots: '2手', price: '¥11' }])
  })

  it('lists the figures, the cleaned trades and the goals', () => {
    const record = {
      session_id: 'id-1', stockName: '甲', stockCode: '000001.SZ', startDate: '20240101', endDate: '20240201', trainingDays: 20,
      priceChange: '1.00', priceAmplitude: '2.00', totalInvestment: 100000, netAssetValue: '101000.00', totalReturnRate: 1,
      maxDrawdown: '0.50', winRate: '100.00', profitLossRatio: '全胜',
      selectedTargets: [{ title: '盈亏比', name: 'profitLossRatio', value: '2' }],
    } as Partial<ResultRecord>
    const prompt = reviewPrompt(record, trades)
    expect(prompt.startsWith('训练记录ID：id-1\n标的: 甲 000001.SZ\n')).toBe(true)
    expect(prompt).toContain('盈亏比: 全胜\n交易记录:\n20240103 操作买入 仓位7% 数量250股 价格11\n用户设定本次训练目标:\n- 盈亏比（目标值：2:1）')
    expect(reviewPrompt({ ...record, selectedTargets: '' }, [])).toMatch(/交易记录:\n$/)
  })
})
