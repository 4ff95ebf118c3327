import { describe, expect, it } from 'vitest'
import type { Bar } from '../../chart/bar'
import { calculateBOLL } from '../../chart/indicators/boll'
import { calculateEMA } from '../../chart/indicators/ema'
import { calculateKDJ } from '../../chart/indicators/kdj'
import { getLatestValues } from '../../chart/indicators/latest-values'
import { calculateMA, calculateVMA } from '../../chart/indicators/ma'
import { calculateMACD } from '../../chart/indicators/macd'
import { recalcAll } from '../../chart/indicators/recalc-all'
import { calculateRSI } from '../../chart/indicators/rsi'
import { defaultSettings } from '../../chart/settings'
import { closes, randomBars } from './fixtures'

const hlc = (rows: Array<[number, number, number]>): Bar[] => rows.map(([h, l, c], i) => [String(20240101 + i), c, c, l, h, 100])
const round2 = (v: number | null): number | null => (v === null ? null : Math.round(v * 100) / 100)
const firstIndex = (line: readonly unknown[], hasValue: (v: unknown) => boolean): number => line.findIndex(hasValue)

function expectClose(actual: ReadonlyArray<number | null>, expected: ReadonlyArray<number | null>): void {
  expect(actual).toHaveLength(expected.length)
  expected.forEach((e, i) => (e === null ? expect(actual[i]).toBeNull() : expect(actual[i]).toBeCloseTo(e, 12)))
}

describe('MA', () => {
  it('is all null over n bars and first shows the mean of the n closes ending one bar later', () => {
    expect(calculateMA(closes([1, 2, 3, 4, 5]), 5)).toEqual([null, null, null, null, null])
    expect(calculateMA(closes([1, 2, 3, 4, 5, 6]), 5)).toEqual([null, null, null, null, null, '4.00'])
  })

  it.each([
    ['pads to two decimals', 12.3, '12.30'],
    ['rounds the binary value (1.005 is below the tie)', 1.005, '1.00'],
    ['rounds the binary value (2.675 is below the tie)', 2.675, '2.67'],
    ['rounds an exact binary tie away from zero', 0.125, '0.13'],
    ['rounds an exact binary tie away from zero (0.375)', 0.375, '0.38'],
  ])('%s', (_, close, text) => {
    expect(calculateMA(closes([99, close, close]), 2)[2]).toBe(text)
  })

  it.each([[0], [''], ['x'], [-3], [2.5]])('draws nothing for the period %j', (period) => {
    expect(calculateMA(closes([1, 2, 3]), period)).toEqual([null, null, null])
  })
})

describe('VMA', () => {
  it('first shows the mean of the first n volumes at index n − 1', () => {
    const bars = closes([1, 1, 1, 1, 1, 1]).map((b, i): Bar => [b[0], 1, 1, 1, 1, [10, 20, 30, 40, 50, 60][i]])
    expect(calculateVMA(bars.slice(0, 5), 5)).toEqual([null, null, null, null, 30])
    expect(calculateVMA(bars, 5)).toEqual([null, null, null, null, 30, 40])
  })
})

describe('EMA', () => {
  it.each([
    ['seeds with the value at n − 1 and shows zeros before index n', [1, 2, 3, 4, 5], 3, [0, 0, 0, 3.5, 4.25]],
    ['is all zeros with fewer than n values', [5, 6], 3, [0, 0]],
    ['with n = 1 follows the values after the first', [4, 8, 2], 1, [0, 8, 2]],
  ])('%s', (_, values, n, expected) => {
    expect(calculateEMA(values, n)).toEqual(expected)
  })
})

describe('MACD', () => {
  it('matches a hand-computed vector (fast 2, slow 3, signal 2)', () => {
    const macd = calculateMACD(closes([1, 2, 4, 8, 16]), { macdList: [2, 3, 2] })
    expectClose(macd.dif, [0, 0, 0, 4 / 9, 49 / 27])
    expectClose(macd.dea, [0, 0, 0, 8 / 27, 106 / 81])
    expectClose(macd.bar, [0, 0, 0, 8 / 27, 82 / 81])
  })

  it.each([
    [26, 0],
    [27, 1],
  ])('with default settings over %i bars has %i non-zero entries, at the end', (count, nonZero) => {
    const macd = calculateMACD(randomBars(count, 7), defaultSettings())
    for (const line of [macd.dif, macd.dea, macd.bar]) {
      expect(line).toHaveLength(count)
      expect(line.slice(0, 26).every((v) => v === 0)).toBe(true)
      expect(line.filter((v) => v !== 0)).toHaveLength(nonZero)
    }
  })
})

describe('KDJ', () => {
  it('gives the worked example: 75 at the first full window, then 50, 66.67, 16.67', () => {
    const kdj = calculateKDJ(hlc([[10, 8, 9], [11, 9, 10], [12, 10, 11], [12, 9, 9]]), 3, 3, 3)
    expect(kdj.slice(0, 2)).toEqual([{ k: null, d: null, j: null }, { k: null, d: null, j: null }])
    expect(kdj[2]).toEqual({ k: 75, d: 75, j: 75 })
    expect([kdj[3].k, round2(kdj[3].d), round2(kdj[3].j)]).toEqual([50, 66.67, 16.67])
  })

  it('is 50 over constant prices from index N − 1 on (up to the rounding of 2/3 and 1/3)', () => {
    const kdj = calculateKDJ(hlc(Array.from({ length: 6 }, () => [5, 5, 5])), 3)
    expect(kdj[2]).toEqual({ k: 50, d: 50, j: 50 })
    for (const { k, d, j } of kdj.slice(3)) expectClose([k, d, j], [50, 50, 50])
  })

  it('delivers exact zeros as null while the recurrence keeps them', () => {
    // The first full window closes at its lowest low: K = D = J = 0; the next bar builds on those zeros.
    const kdj = calculateKDJ(hlc([[10, 8, 9], [11, 9, 10], [12, 7, 7], [12, 7, 10]]), 3)
    expect(kdj[2]).toEqual({ k: null, d: null, j: null })
    expect(kdj[3].k).toBeCloseTo(60 / 3, 12)
    expect(kdj[3].d).toBeCloseTo(20 / 3, 12)
  })

  it('ignores its second and third parameters', () => {
    const bars = randomBars(60, 3)
    expect(calculateKDJ(bars, 9, 5, 7)).toEqual(calculateKDJ(bars, 9, 3, 3))
  })
})

describe('RSI', () => {
  it.each([
    ['RSI(2) over 10, 11, 10.5', [10, 11, 10.5], 2, [null, 100, 50]],
    ['RSI(3) hand-computed', [10, 11, 10, 12, 12, 9], 3, [null, null, 50, 80, 80, 3200 / 121]],
    ['gains only', [1, 2, 3, 4], 2, [null, 100, 100, 100]],
    ['losses only (0, not null)', [4, 3, 2, 1], 2, [null, 0, 0, 0]],
    ['no change at all', [5, 5, 5, 5], 2, [null, 100, 100, 100]],
    ['RSI(1) from bar 1 on', [1, 2, 1, 1], 1, [null, 100, 0, 100]],
  ])('%s', (_, values, n, expected) => {
    expectClose(calculateRSI(closes(values), n), expected)
  })

  it('RSI(6) first appears at index 5, from five changes divided by 6', () => {
    const rsi = calculateRSI(closes([10, 11, 10, 11, 10, 11]), 6)
    expect(rsi.slice(0, 5)).toEqual([null, null, null, null, null])
    // Gains 3, losses 2, both divided by 6: RS = 1.5.
    expect(rsi[5]).toBeCloseTo(60, 12)
  })
})

describe('BOLL', () => {
  it('BOLL(3, 2) over 1, 2, 3 gives 2 ± 2 population deviations at index 2', () => {
    const [a, b, c] = calculateBOLL(closes([1, 2, 3]), 3, 2)
    expect([a, b]).toEqual([{ upper: null, middle: null, lower: null }, { upper: null, middle: null, lower: null }])
    expect([round2(c.upper), c.middle, round2(c.lower)]).toEqual([3.63, 2, 0.37])
    expect(c.upper).toBeCloseTo(2 + 2 * Math.sqrt(2 / 3), 12)
  })

  it('matches a hand-computed vector (BOLL(2, 1) over 1, 3, 2)', () => {
    expect(calculateBOLL(closes([1, 3, 2]), 2, 1)).toEqual([
      { upper: null, middle: null, lower: null },
      { upper: 3, middle: 2, lower: 1 },
      { upper: 3, middle: 2.5, lower: 2 },
    ])
  })

  it('collapses to the price over constant closes and delivers a 0 band as null', () => {
    expect(calculateBOLL(closes([7, 7, 7]), 2, 2).slice(1)).toEqual([{ upper: 7, middle: 7, lower: 7 }, { upper: 7, middle: 7, lower: 7 }])
    expect(calculateBOLL(closes([1, 1]), 2, 1)[1]).toEqual({ upper: 1, middle: 1, lower: 1 })
    expect(calculateBOLL(closes([-1, 1]), 2, 1)[1]).toEqual({ upper: 1, middle: null, lower: -1 })
  })
})

describe('first index carrying a value', () => {
  const bars = randomBars(80, 11)
  const isValue = (v: unknown): boolean => v !== null
  const isNonZero = (v: unknown): boolean => v !== 0
  const macd = calculateMACD(bars, defaultSettings())
  it.each([
    ['MA(5)', 5, calculateMA(bars, 5), isValue],
    ['VMA(5)', 4, calculateVMA(bars, 5), isValue],
    ['EMA(12)', 12, calculateEMA(bars.map((b) => b[2]), 12), isNonZero],
    ['DIF', 26, macd.dif, isNonZero],
    ['DEA', 26, macd.dea, isNonZero],
    ['KDJ(9)', 8, calculateKDJ(bars, 9).map((e) => e.k), isValue],
    ['RSI(6)', 5, calculateRSI(bars, 6), isValue],
    ['RSI(1)', 1, calculateRSI(bars, 1), isValue],
    ['BOLL(20)', 19, calculateBOLL(bars, 20, 2).map((e) => e.middle), isValue],
  ])('%s at %i', (_, index, line, hasValue) => {
    expect(firstIndex(line, hasValue)).toBe(index)
  })
})

describe('latest values', () => {
  it('holds the last entry of every line under lower-case keys, MA only for periods above 0', () => {
    const bars = randomBars(40, 5)
    const settings = { ...defaultSettings(), maList: [5, 0, '', 20], volList: [5, 10, 3], rsiList: [6, 12] }
    const lines = recalcAll(bars, settings)
    const latest = getLatestValues(bars, settings)
    expect(Object.keys(latest)).toEqual(['ma5', 'ma20', 'vol', 'vma5', 'vma10', 'vma3', 'dif', 'dea', 'bar', 'rsi6', 'rsi12', 'upper', 'middle', 'lower', 'k', 'd', 'j'])
    expect(latest.ma20).toBe(lines.MA['20'][39])
    expect(latest.vol).toBe(bars[39][5])
    expect(latest.vma3).toBe(lines.VMA['3'][39])
    expect(latest.rsi12).toBe(lines.RSI['12'][39])
    expect([latest.dif, latest.k, latest.upper]).toEqual([lines.MACD.dif[39], lines.KDJ.k[39], lines.BOLL.upper[39]])
  })

  it('keys the result maps by the entries as stored', () => {
    const lines = recalcAll(randomBars(10, 1), { ...defaultSettings(), maList: ['5', 0], rsiList: [6, ''] })
    expect(Object.keys(lines.MA).sort()).toEqual(['0', '5'])
    expect(Object.keys(lines.RSI).sort()).toEqual(['', '6'])
    expect(lines.MA['0'].every((v) => v === null)).toBe(true)
  })
})
