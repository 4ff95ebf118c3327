import { describe, expect, it } from 'vitest'
import { analyzeTrainingFrequency, analyzeUserTrainingData, determineUserLevel, getDefaultAnalysis, recentResults } from '../../common/camp/baseline'

describe('recent results from the record book', () => {
  it('keeps the newest 30: date keys descending, later entries of a day first', () => {
    const book: Record<string, unknown> = { openid: 'x', startDate: '20240101', endDate: [1], newstartDate: '' }
    for (let d = 1; d <= 20; d++) book[`202401${String(d).padStart(2, '0')}`] = [{ n: `${d}a` }, { n: `${d}b` }]
    const results = recentResults(book)!
    expect(results).toHaveLength(30)
    expect(results.slice(0, 3).map((r) => [r.n, r.date, r.sequence])).toEqual([
      ['20b', '20240120', 1],
      ['20a', '20240120', 0],
      ['19b', '20240119', 1],
    ])
    expect(results.at(-1)!.n).toBe('6a')
  })

  it.each([['', null], [null, null], [[], null], [{ '20240101': 'not a list' }, []]])('%j → %j', (book, expected) => {
    expect(recentResults(book)).toEqual(expected)
  })
})

describe('baseline analysis', () => {
  const run = (fields: Record<string, unknown>) => ({ stockCode: '600000.SH', transactions: [], ...fields })

  it('gives the default record without results', () => {
    expect(analyzeUserTrainingData([])).toEqual(getDefaultAnalysis())
    expect(analyzeUserTrainingData(null)).toMatchObject({ userLevel: 'beginner', avgMaxDrawdown: 0.15, dataSource: 'default' })
  })

  it.each([
    ['"全胜" counts as 10', ['全胜', '2'], 6],
    ['25 is capped at 10', [25, 2], 6],
    ['0 and below count nothing', [0, -1, '3'], 3],
    ['none usable gives 0', [0], 0],
  ])('profit-loss ratio: %s', (_, ratios, mean) => {
    expect(analyzeUserTrainingData(ratios.map((r) => run({ profitLossRatio: r }))).avgProfitLossRatio).toBe(mean)
  })

  it('counts a missing return as 0 and leaves a non-number out', () => {
    const a = analyzeUserTrainingData([run({ totalReturnRate: '9.00' }), run({}), run({ totalReturnRate: 'abc' })])
    expect(a.avgReturn).toBe(4.5)
    expect(a.totalTrainings).toBe(3)
  })

  it('averages position ratios of transactions, 50 when none', () => {
    const withTrades = run({ transactions: [{ ratio: '0.5' }, { ratio: 1 }, { ratio: '' }, { ratio: 0 }] })
    expect(analyzeUserTrainingData([withTrades]).avgPositionRatio).toBe(75)
    expect(analyzeUserTrainingData([run({})]).avgPositionRatio).toBe(50)
  })

  it('counts distinct stocks, frequency and the source', () => {
    const results = [run({}), run({}), run({ stockCode: '000001.SZ' })]
    expect(analyzeUserTrainingData(results)).toMatchObject({ stockDiversity: 2, trainingFrequency: 'low', dataSource: 'frontend_cache' })
  })
})

describe('training frequency', () => {
  it.each([[0, 'low'], [4, 'low'], [5, 'medium'], [14, 'medium'], [15, 'high'], [30, 'high']])('%d results → %s', (n, level) => {
    expect(analyzeTrainingFrequency(n)).toBe(level)
  })
})

describe('user level', () => {
  it.each([
    ['top bands: 100 points', [8, 70, 5, 3], 'expert'],
    ['exactly 80', [8, 70, 10, 2], 'expert'],
    ['75', [8, 70, 10, 1], 'advanced'],
    ['60', [5, 60, 10, 2], 'advanced'],
    ['exactly 40', [3, 50, 20, 1], 'intermediate'],
    ['35', [8, 50, 30, 0], 'beginner'],
    ['nothing', [0, 0, 50, 0], 'beginner'],
  ])('%s', (_, [avgReturn, avgWinRate, avgMaxDrawdown, avgProfitLossRatio], level) => {
    expect(determineUserLevel({ avgReturn, avgWinRate, avgMaxDrawdown, avgProfitLossRatio })).toBe(level)
  })
})
