import { describe, expect, it } from 'vitest'
import { NO_STATS, periodStats, profitLossText, statTiles } from '../../common/records/period-stats'
import { rec } from './fixtures'

const ofReturns = (returns: readonly number[]) => returns.map((totalReturnRate) => rec({ totalReturnRate, trainingDays: 5 }))

describe('period statistics', () => {
  it('no records: all zero', () => {
    expect(periodStats([])).toEqual(NO_STATS)
  })

  it('returns 5, −3, 0: the 0 counts as a loss and goes to the downside list', () => {
    const stats = periodStats(ofReturns([5, -3, 0]))
    expect(stats).toMatchObject({ totalCount: 3, totalReturn: 2, avgReturn: 0.7, winRate: 33.3, profitLossRatio: 1.67 })
    // Downside [−0.03, 0]: mean −0.015, deviation 0.015; (0.02/3 − 0.03) / 0.015 = −1.5556.
    // Without the 0 the deviation would be 0 and the ratio 0.
    expect(stats.sortinoRatio).toBe(-1.56)
  })

  it('risk ratios on a small set, computed by hand', () => {
    // Returns 10, −4, 0 (%), drawdowns 8, 12.5 and none, days 5, 10 and 0 (counted as 1).
    // avg = 6 / 3 = 2; fractions 0.1, −0.04, 0 with mean 0.02:
    //   variance = (0.08² + 0.06² + 0.02²) / 3 = 0.0104 / 3; mean run length 16 / 3 days,
    //   volatility = √(0.0104 / 3 × 252 / (16 / 3)) × 100 = √0.1638 × 100 = 40.47 → 40.5
    // Sharpe  = (0.02 − 0.03) / 0.40472 = −0.0247 → −0.02
    // Calmar  = 0.02 / 0.125 = 0.16
    // Sortino: downside −0.04, 0 with mean −0.02, deviation √((0.02² + 0.02²) / 2) = 0.02;
    //   (0.02 − 0.03) / 0.02 = −0.5
    const stats = periodStats([
      rec({ totalReturnRate: 10, maxDrawdown: '8.00', trainingDays: 5 }),
      rec({ totalReturnRate: -4, maxDrawdown: '12.50', trainingDays: 10 }),
      rec({ totalReturnRate: 0, maxDrawdown: '', trainingDays: 0 }),
    ])
    expect(stats).toEqual({
      totalCount: 3,
      totalReturn: 6,
      avgReturn: 2,
      winRate: 33.3,
      maxDrawdown: 12.5,
      profitLossRatio: 2.5,
      volatility: 40.5,
      sharpeRatio: -0.02,
      calmarRatio: 0.16,
      sortinoRatio: -0.5,
    })
  })

  it('a positive Sharpe ratio from a wider spread', () => {
    // Returns 30, −10 over 1 day each: mean 0.1, deviation 0.2, volatility 0.2 × √252 × 100 = 317.49 → 317.5;
    // Sharpe (0.1 − 0.03) / 3.1749 = 0.022 → 0.02; one downside return: deviation 0, Sortino 0.
    const stats = periodStats([rec({ totalReturnRate: 30, trainingDays: 1 }), rec({ totalReturnRate: -10, trainingDays: 1 })])
    expect(stats).toMatchObject({ volatility: 317.5, sharpeRatio: 0.02, sortinoRatio: 0, calmarRatio: 0 })
  })

  it('unreadable figures count as 0, and an unreadable length as one day', () => {
    const unreadable = periodStats([
      rec({ totalReturnRate: 'x' as unknown as number, maxDrawdown: 'n/a', trainingDays: 'x' as unknown as number }),
      rec({ totalReturnRate: '4.5' as unknown as number, maxDrawdown: '3.25', trainingDays: undefined }),
    ])
    const readable = periodStats([
      rec({ totalReturnRate: 0, maxDrawdown: '0', trainingDays: 1 }),
      rec({ totalReturnRate: 4.5, maxDrawdown: '3.25', trainingDays: 1 }),
    ])
    expect(unreadable).toEqual(readable)
    expect(readable).toMatchObject({ totalReturn: 4.5, avgReturn: 2.3, winRate: 50, maxDrawdown: 3.3 })
  })

  it.each([
    ['profit and no loss: unbounded', [5, 3], Infinity],
    ['neither profit nor loss', [0, 0], 0],
    ['only losses', [-2, -1], 0],
  ])('profit-loss ratio with %s', (_, returns, ratio) => {
    expect(periodStats(ofReturns(returns)).profitLossRatio).toBe(ratio)
  })
})

describe('profit-loss ratio text', () => {
  it.each([
    [Infinity, '全胜'],
    [1.67, '1.67'],
    [0, '0'],
  ])('%s reads %s', (ratio, text) => {
    expect(profitLossText(ratio)).toBe(text)
  })
})

describe('statistics tiles', () => {
  it('run in order with their units; a 0 ratio reads "-", an unbounded one "全胜"', () => {
    const tiles = (returns: number[]) => statTiles(periodStats(ofReturns(returns))).map((t) => `${t.label} ${t.value}`)
    expect(tiles([5, -3, 0])).toEqual(['总次数 3', '总收益 2%', '平均收益 0.7%', '胜率 33.3%', '最大回撤 0%', '盈亏比 1.67'])
    expect(tiles([5, 3]).at(-1)).toBe('盈亏比 全胜')
    expect(statTiles(NO_STATS).at(-1)?.value).toBe('-')
  })

  it('take the rising style at 0 and above, the falling one below', () => {
    const stats = { ...NO_STATS, totalReturn: -1.5, avgReturn: 0 }
    expect(statTiles(stats).filter((t) => !t.rises).map((t) => t.label)).toEqual(['总收益'])
  })
})
