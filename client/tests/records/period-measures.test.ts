// Each period measure on its own, with the edge cases that decide its value.
import { describe, expect, it } from 'vitest'
import { round2 } from '../../common/numbers'
import { holdingDistribution, positionSizing, streaks } from '../../common/records/period-report'
import { annualVolatility, calmarRatio, profitLossRatio, sharpeRatio, sortinoRatio } from '../../common/records/period-stats'

describe('annual volatility', () => {
  it.each([
    ['no runs', [], 0, 0],
    ['one run: no spread', [0.05], 5, 0],
    ['equal returns: no spread', [0.02, 0.02, 0.02], 15, 0],
    // deviation 0.2, mean run 1 day: 0.2 × √252 × 100
    ['30 % and −10 % over a day each', [0.3, -0.1], 2, 317.49],
    // deviation 0.2, mean run 63 days: 0.2 × √4 × 100
    ['the same over a quarter each', [0.3, -0.1], 126, 40],
  ])('%s', (_, returns, days, expected) => {
    expect(round2(annualVolatility(returns, days))).toBe(expected)
  })
})

describe('risk ratios', () => {
  it.each([
    ['Sharpe: above the risk-free rate', () => sharpeRatio(13, 20), 0.5],
    ['Sharpe: below it', () => sharpeRatio(1, 20), -0.1],
    ['Sharpe: no volatility', () => sharpeRatio(13, 0), 0],
    ['Calmar: return over drawdown', () => calmarRatio(6, 12), 0.5],
    ['Calmar: a loss', () => calmarRatio(-3, 12), -0.25],
    ['Calmar: no drawdown', () => calmarRatio(6, 0), 0],
    // downside −0.04, 0: spread 0.02
    ['Sortino: spread of the downside', () => sortinoRatio(5, [-0.04, 0]), 1],
    ['Sortino: one downside return has no spread', () => sortinoRatio(5, [-0.04]), 0],
    ['Sortino: no downside', () => sortinoRatio(5, []), 0],
  ])('%s', (_, ratio, expected) => {
    expect(round2(ratio())).toBe(expected)
  })
})

describe('profit-loss ratio', () => {
  it.each([
    [5, 3, 5 / 3],
    [0, 3, 0],
    [5, 0, Infinity],
    [0, 0, 0],
  ])('gains %d over losses %d', (profit, loss, expected) => {
    expect(profitLossRatio(profit, loss)).toBe(expected)
  })
})

describe('streaks', () => {
  it.each([
    [[], 0, 0],
    [[1, 0, 2, -1, -2, 3], 3, 2],
    [[-1, -2, -3], 0, 3],
    [[0, 0], 2, 0],
  ])('%j → wins %d, losses %d', (returns, maxWinStreak, maxLossStreak) => {
    expect(streaks(returns)).toEqual({ maxWinStreak, maxLossStreak })
  })
})

describe('holding-period distribution', () => {
  it.each([
    [[], { '1-5天': 0, '6-10天': 0, '10+天': 0 }],
    [[0, 5, 6, 10, 11, 60], { '1-5天': 2, '6-10天': 2, '10+天': 2 }],
  ])('%j', (days, expected) => {
    expect(holdingDistribution(days)).toEqual(expected)
  })
})

describe('position sizing', () => {
  const t = (ratio: unknown) => ({ ratio }) as never
  it.each([
    ['no trades', [], { averageRatio: 0, maxRatio: 0 }],
    ['runs without trades do not count', [[], [t(0.5), t(1)]], { averageRatio: 0.75, maxRatio: 1 }],
    ['mean of the runs’ means', [[t(0.25)], [t(0.5), t(1)]], { averageRatio: 0.5, maxRatio: 1 }],
    ['ratios as text', [[t('0.5')]], { averageRatio: 0.5, maxRatio: 0.5 }],
  ])('%s', (_, lists, expected) => {
    expect(positionSizing(lists)).toEqual(expected)
  })
})
