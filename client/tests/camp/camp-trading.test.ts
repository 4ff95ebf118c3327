import { describe, expect, it } from 'vitest'
import { buy, buyRefusal, createTradingState, nextBar, sell, sellAll, sellRefusal, type TradingState } from '../../common/camp/camp-account'
import { buildSubmission, tradingResult, tradingSummary, type TradingResult } from '../../common/camp/camp-results'
import { returnScore, scoreTrading, tradeFigures, tradingAssessment, tradingVerdict } from '../../common/camp/camp-trading-score'

// A segment whose closes are given; trading starts on the first bar.
function account(closes: number[], extra: Record<string, unknown> = {}): TradingState {
  const klineData = closes.map((close, i) => [`202401${String(i + 1).padStart(2, '0')}`, close, close, close, close, 1000, 0])
  return createTradingState({ klineData, tradableStartIndex: 0, ...extra })
}

describe('camp account orders', () => {
  it('buys whole lots of the maximum: 25 % of 16200 shares at 12.34 is 4000', () => {
    const state = account([12.34, 12.5])
    expect(buy(state, 0.25)).toBe('买入成功')
    expect(state.stockHeld).toBe(4000)
    expect(state.canBuy).toBe(true)
    expect(state.buySellPoints).toEqual([{ side: 'buy', index: 0, label: 'B25%' }])
  })

  it('refuses a buy below one lot and leaves the account alone', () => {
    const state = account([10, 11], { initialCapital: 3000 })
    expect(buy(state, 0.25)).toBe('购买数量必须是100股的整数倍')
    expect(state.currentCapital).toBe(3000)
    expect(state.transactions).toHaveLength(0)
  })

  it('buying everything disables the buy button; a close of 0 buys nothing', () => {
    const state = account([10, 11])
    buy(state, 1)
    expect(state.canBuy).toBe(false)
    expect(buy(account([0, 1]), 1)).toBe('购买数量必须是100股的整数倍')
  })

  it('sells a fraction of the holding not rounded to lots: 25 % of 300 is 75', () => {
    const state = account([10, 11, 12], { initialCapital: 3000 })
    buy(state, 1)
    nextBar(state)
    expect(sell(state, 0.25)).toBe('卖出成功')
    expect(state.stockHeld).toBe(225)
    expect(state.transactions[0]).toMatchObject({ action: '卖出', shares: 75, profit: 75, profitRate: 10 })
  })

  it.each<[string, (s: TradingState) => void, 'buy' | 'sell', string | null]>([
    ['a buy after a sell on the same bar', (s) => (buy(s, 1), nextBar(s), sell(s, 1)), 'buy', '当天已卖出，不可当天买入'],
    ['a second buy on the same bar', (s) => buy(s, 0.5), 'buy', '当天已买入'],
    ['a buy on the last bar', (s) => (nextBar(s), nextBar(s)), 'buy', '交易训练最后1根K线，不可买入'],
    ['a sell on the bar of a buy', (s) => buy(s, 0.5), 'sell', '当天已买入，不可当天卖出'],
    ['a second sell on the same bar', (s) => (buy(s, 1), nextBar(s), sell(s, 0.5)), 'sell', '当天已卖出'],
    ['a sell with nothing held', () => {}, 'sell', ''],
    ['a buy on a fresh bar', (s) => (buy(s, 0.5), nextBar(s)), 'buy', null],
  ])('%s', (_, setUp, side, refusal) => {
    const state = account([10, 10, 10])
    setUp(state)
    expect(side === 'buy' ? buyRefusal(state) : sellRefusal(state)).toBe(refusal)
  })
})

describe('camp stop prompts', () => {
  it('asks about the stop loss once, then still about the take profit once', () => {
    const state = account([10, 9.5, 9, 11, 11.5])
    buy(state, 1)
    expect(nextBar(state)).toEqual({ title: '止损提醒', content: '当前亏损 5.00%，已达到止损线' })
    expect(nextBar(state)).toBeNull()
    expect(nextBar(state)).toEqual({ title: '止盈提醒', content: '当前盈利 10.00%，已达到止盈线' })
    expect(nextBar(state)).toBeNull()
  })

  it('keeps drawdown and holding days while holding and sells all on request', () => {
    const state = account([10, 12, 9, 10])
    buy(state, 1)
    nextBar(state)
    nextBar(state)
    expect(state.holdingDays).toBe(2)
    expect(state.maxDrawdown).toBe(25)
    expect(sellAll(state)).toBe('已自动卖出')
    expect(state).toMatchObject({ stockHeld: 0, avgCost: 0, currentProfitRate: 0, canBuy: true, canSell: false, soldToday: true })
    expect(state.buySellPoints.at(-1)).toEqual({ side: 'sell', index: 2, label: '自动卖出' })
  })
})

describe('camp trading score', () => {
  it.each([
    [3.21, 2, 10, 6.42],
    [7, 2, 10, 10],
    [5, 2, 10, 10],
    [0.01, 0.1, 10, 0.01],
    [0, 2, 10, 0],
    [-3, 2, 10, 0],
  ])('a return of %s, %s a point, at most %s, scores %s', (rate, per, max, score) => {
    expect(returnScore(rate, per, max)).toBe(score)
  })

  it('a segment ended while holding is closed at the last close and that sale counts', () => {
    const state = account([10, 10.5])
    buy(state, 0.5)
    nextBar(state)
    sellAll(state, true)
    const score = scoreTrading(state, {})
    expect(state.transactions[0]).toMatchObject({ action: '自动卖出', ratio: 1 })
    expect(score).toMatchObject({ totalScore: 5, winRate: 100, winCount: 1, totalTrades: 1, profitLossRatio: 999, avgPositionRatio: 75 })
    expect(score.feedback).toEqual([
      '✅ 盈利2.50%，达成盈利目标，得分5分',
      '🎯 胜率100%优秀！交易决策准确性高，建议保持当前策略',
      '🏆 全胜！所有交易均盈利，无亏损交易，盈亏结构完美',
      '🛡️ 最大回撤0%控制极佳，风险意识强，资金曲线平稳',
      '📊 平均仓位75%略高，可尝试分批建仓策略',
    ])
  })

  it('no trade at all: nothing but the flat return and the drawdown lines', () => {
    const score = scoreTrading(account([10, 11]), {})
    expect(score.totalScore).toBe(0)
    expect(score.feedback).toEqual(['⚖️ 本次交易持平，得0分，建议优化入场时机选择', '🛡️ 最大回撤0%控制极佳，风险意识强，资金曲线平稳'])
  })

  it.each([
    ['wins and losses', [150, -50, -25], { winRate: 33.33, profitLossRatio: 2 }],
    ['losses only', [-10], { winRate: 0, profitLossRatio: 0 }],
    ['a break-even sale counts as a loss of 0', [0], { winRate: 0, profitLossRatio: 0 }],
  ])('figures of %s', (_, profits, expected) => {
    const trades = profits.map((profit) => ({ date: '', klineIndex: 0, price: 1, shares: 1, action: '卖出' as const, ratio: 1, profit, profitRate: 0 }))
    expect(tradeFigures(trades)).toMatchObject(expected)
  })

  it.each([
    [10, 10, '表现优秀！'],
    [7, 10, '表现优秀！'],
    [4, 10, '继续努力！'],
    [3.99, 10, '再接再厉！'],
  ])('the verdict of %s out of %s reads on the score scale', (score, max, text) => {
    expect(tradingVerdict(score, max).text).toBe(text)
  })

  it('assesses return, win rate, drawdown and the profit-loss structure', () => {
    const base = { totalScore: 0, maxScore: 10, amplitude: 0, winCount: 0, totalTrades: 0, avgPositionRatio: 0, feedback: [] }
    expect(tradingAssessment({ ...base, userProfitRate: 6, winRate: 60, maxDrawdown: 10, profitLossRatio: 999 }).map((l) => l.text)).toEqual(['超额完成目标', '胜率优秀', '风控出色', '全胜！无亏损交易'])
    expect(tradingAssessment({ ...base, userProfitRate: -1, winRate: 39, maxDrawdown: 21, profitLossRatio: 0.5 }).map((l) => l.text)).toEqual(['未能盈利', '胜率偏低', '风险偏高', '盈亏比偏低'])
  })
})

describe('camp day submission', () => {
  function played(closes: number[]): TradingResult {
    const segment = { klineData: closes.map((c, i) => [`2024010${i + 1}`, c, c, c, c, 1, 0]), patternType: 'hammer', stockCode: '600000.SH' }
    const state = createTradingState(segment)
    buy(state, 1)
    nextBar(state)
    sellAll(state, true)
    return tradingResult(segment, 0, state, scoreTrading(state, segment))
  }

  it('a trading result of 5 points is right, 4.98 is not', () => {
    expect(played([10, 10.25]).isCorrect).toBe(true)
    expect(played([10, 10.249]).isCorrect).toBe(false)
  })

  it('a trading day sends numbered segments and a summary over every sale', () => {
    const results = [played([10, 11]), played([10, 9])]
    const { segments, tradingSummary: summary } = buildSubmission('trading', results)
    expect(segments.map((s) => s.segmentNumber)).toEqual([1, 2])
    expect(segments[0]).toMatchObject({ patternType: 'hammer', stockCode: '600000.SH', score: 10, maxScore: 10 })
    expect(summary).toEqual({ avgReturnRate: 0, avgScore: 5, winRate: 50, profitLossRatio: 1, totalTrades: 2 })
    expect(tradingSummary([])).toEqual({ avgReturnRate: 0, avgScore: 0, winRate: 0, profitLossRatio: 0, totalTrades: 0 })
  })

  it('recognition and comprehensive days send the answers with 10 points for a right one', () => {
    const answer = { segmentIndex: 0, patternType: 'doji', stockCode: 'A', stockName: 'a', startDate: '1', endDate: '2', userAnswer: 'doji', correctAnswer: 'doji', isCorrect: true, confidence: 0, segmentType: 'recognition' as const }
    expect(buildSubmission('recognition', [answer])).toEqual({
      segments: [{ patternType: 'doji', stockCode: 'A', stockName: 'a', startDate: '1', endDate: '2', correctAnswer: 'doji', userAnswer: 'doji', isCorrect: true, score: 10, maxScore: 10 }],
      tradingSummary: null,
    })
    const mixed = buildSubmission('comprehensive', [answer, played([10, 11])])
    expect(mixed.segments[0]).toMatchObject({ type: 'recognition', score: 10, userAnswer: 'doji' })
    expect(mixed.segments[1]).toMatchObject({ type: 'trading', score: 10 })
    expect(mixed.segments[1].tradingDetails).toBeDefined()
  })
})
