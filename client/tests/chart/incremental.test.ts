import { describe, expect, it } from 'vitest'
import type { Bar } from '../../chart/bar'
import { createBatchLines } from '../../chart/indicators/batch-lines'
import { BOLLState } from '../../chart/indicators/boll'
import { createIncrementer } from '../../chart/indicators/incrementer'
import { KDJState } from '../../chart/indicators/kdj'
import { recalcAll } from '../../chart/indicators/recalc-all'
import type { IndicatorResult } from '../../chart/indicators/types'
import { highestQueue } from '../../chart/indicators/window-extremes'
import type { TrainingSettings } from '../../chart/settings'
import { defaultSettings } from '../../chart/settings'
import { closes, randomBars } from './fixtures'

const SETTINGS: Array<[string, TrainingSettings]> = [
  ['default settings', defaultSettings()],
  ['off and odd periods', { ...defaultSettings(), maList: [3, 5, 20, 60, 0, ''], volList: [5, 10, 1], rsiList: [6, 12, 24, 1, 2], bollList: [20, 2.5] }],
  ['short periods', { ...defaultSettings(), maList: [1, 2], macdList: [3, 5, 2], volList: [2], rsiList: [1, 3], kdjList: [2, 3, 3], bollList: [2, 1] }],
]

// The first full KDJ window closes at its lowest low, so K = D = J = 0 there.
function withZeroKDJStart(bars: Bar[]): Bar[] {
  const head = bars.slice(0, 9).map((b): Bar => [b[0], b[1], b[2], b[3], b[4], b[5]])
  const lowest = Math.min(...head.map((b) => b[3]))
  head[8] = [head[8][0], head[8][1], lowest, lowest, Math.max(head[8][4], head[8][1]), head[8][5]]
  return [...head, ...bars.slice(9)]
}

const feed = (bars: readonly Bar[], settings: TrainingSettings) => {
  const incrementer = createIncrementer(settings)
  for (const bar of bars) incrementer.addBar(bar)
  return incrementer
}

// Lists every entry where the incremental lines differ from the batch lines other than as documented.
function undocumentedDifferences(batch: IndicatorResult, inc: IndicatorResult, bars: readonly Bar[]): string[] {
  const faults: string[] = []
  const check = (ok: boolean, line: string, i: number, b: unknown, v: unknown): void => {
    if (!ok) faults.push(`${line}[${i}]: batch ${String(b)}, incremental ${String(v)}`)
  }
  if (JSON.stringify(inc.MACD) !== JSON.stringify(batch.MACD)) faults.push('MACD lines differ')
  if (JSON.stringify(inc.RSI) !== JSON.stringify(batch.RSI)) faults.push('RSI lines differ')
  for (const key of Object.keys(batch.MA)) {
    batch.MA[key].forEach((b, i) => {
      const v = inc.MA[key][i]
      if (b === null) return check(v === '-', `MA${key}`, i, b, v)
      if (v === b) return
      // Only where the two sums fall on different sides of a rounding boundary.
      const n = Number(key)
      const hundredths = (bars.slice(i - n + 1, i + 1).reduce((sum, bar) => sum + bar[2], 0) / n) * 100
      const atBoundary = Math.abs(hundredths - Math.floor(hundredths) - 0.5) < 1e-6
      check(atBoundary && Math.abs(Math.abs(Number(v) - Number(b)) - 0.01) < 1e-9, `MA${key}`, i, b, v)
    })
  }
  for (const key of Object.keys(batch.VMA)) {
    batch.VMA[key].forEach((b, i) => {
      const v = inc.VMA[key][i]
      check(b === null || v === null ? v === b : Math.abs(v - b) <= 1e-9 * Math.abs(b), `VMA${key}`, i, b, v)
    })
  }
  const kdjStart = firstFull(inc.KDJ.k)
  for (const line of ['k', 'd', 'j'] as const) {
    batch.KDJ[line].forEach((b, i) => {
      const v = inc.KDJ[line][i]
      check(v === (b === null && i >= kdjStart ? 0 : b), line, i, b, v)
    })
  }
  // The running sum of squares drifts over thousands of bars; where a window's closes are (nearly)
  // equal the variance is tiny and its square root magnifies the drift to about 1e-6 of the price.
  for (const line of ['upper', 'middle', 'lower'] as const) {
    batch.BOLL[line].forEach((b, i) => {
      const v = inc.BOLL[line][i]
      check(b === null ? v === null || v === 0 : v !== null && Math.abs(v - b) <= 1e-5 * Math.max(1, Math.abs(b)), line, i, b, v)
    })
  }
  return faults
}

const firstFull = (line: readonly unknown[]): number => {
  const i = line.findIndex((v) => v !== null)
  return i === -1 ? Infinity : i
}

const snapshot = (result: IndicatorResult): IndicatorResult => structuredClone(result)

function prefix(result: IndicatorResult, n: number): IndicatorResult {
  const cut = <T>(map: Record<string, T[]>): Record<string, T[]> => Object.fromEntries(Object.entries(map).map(([k, v]) => [k, v.slice(0, n)]))
  return {
    MA: cut(result.MA),
    VMA: cut(result.VMA),
    RSI: cut(result.RSI),
    MACD: { dif: result.MACD.dif.slice(0, n), dea: result.MACD.dea.slice(0, n), bar: result.MACD.bar.slice(0, n) },
    KDJ: { k: result.KDJ.k.slice(0, n), d: result.KDJ.d.slice(0, n), j: result.KDJ.j.slice(0, n) },
    BOLL: { upper: result.BOLL.upper.slice(0, n), middle: result.BOLL.middle.slice(0, n), lower: result.BOLL.lower.slice(0, n) },
  }
}

describe('incremental lines on random series', () => {
  it.each(SETTINGS)('equal the batch lines except for the documented differences (%s)', (_, settings) => {
    for (const seed of [1, 2, 3]) {
      const bars = withZeroKDJStart(randomBars(3000, seed))
      const inc = feed(bars, settings).getResult()
      expect(undocumentedDifferences(recalcAll(bars, settings), inc, bars)).toEqual([])
    }
  })

  it('include a KDJ zero that the batch line delivers as null', () => {
    const bars = withZeroKDJStart(randomBars(20, 4))
    expect(feed(bars, defaultSettings()).getResult().KDJ.k[8]).toBe(0)
    expect(recalcAll(bars, defaultSettings()).KDJ.k[8]).toBeNull()
  })

  it.each(SETTINGS)('never change an entry before the bar just added (%s)', (_, settings) => {
    const bars = randomBars(2000, 9)
    const incrementer = createIncrementer(settings)
    const batch = createBatchLines(settings)
    const taken: Array<[number, IndicatorResult, IndicatorResult]> = []
    bars.forEach((bar, i) => {
      incrementer.addBar(bar)
      batch.addBar(bar)
      if (i % 97 === 0) taken.push([i + 1, snapshot(incrementer.getResult()), snapshot(batch.getResult())])
    })
    for (const [n, inc, whole] of taken) {
      expect(prefix(incrementer.getResult(), n)).toEqual(inc)
      expect(prefix(batch.getResult(), n)).toEqual(whole)
    }
  })

  it.each(SETTINGS)('resumable whole-series lines equal the batch functions after every bar count (%s)', (_, settings) => {
    const bars = randomBars(1200, 12)
    const batch = createBatchLines(settings)
    bars.forEach((bar, i) => {
      batch.addBar(bar)
      if (i % 131 === 0 || i === bars.length - 1) expect(batch.getResult()).toEqual(recalcAll(bars.slice(0, i + 1), settings))
    })
  })
})

describe('incremental states', () => {
  it.each([0, 1, 30])('after %i bars every line has that many entries', (n) => {
    const incrementer = feed(randomBars(n, 2), defaultSettings())
    const result = incrementer.getResult()
    expect(incrementer.length).toBe(n)
    const lines = [...Object.values(result.MA), ...Object.values(result.VMA), ...Object.values(result.RSI), ...Object.values(result.MACD), ...Object.values(result.KDJ), ...Object.values(result.BOLL)]
    for (const line of lines) expect(line).toHaveLength(n)
  })

  it('shows "-" during the MA warm-up where the batch line holds null', () => {
    const bars = closes([1, 2, 3, 4])
    const settings = { ...defaultSettings(), maList: [3] }
    expect(feed(bars, settings).getResult().MA['3']).toEqual(['-', '-', '-', '3.00'])
    expect(recalcAll(bars, settings).MA['3']).toEqual([null, null, null, '3.00'])
  })

  it('still gives a MA entry of 0 or empty a state, whose line never leaves its warm-up', () => {
    const incrementer = feed(randomBars(30, 2), { ...defaultSettings(), maList: [0, ''] })
    expect(incrementer.ma.map((m) => m.period)).toEqual([0, ''])
    for (const { state } of incrementer.ma) expect(new Set(state.data)).toEqual(new Set(['-']))
  })

  it.each([7, 12.34])('clamps the BOLL variance at 0 over constant closes of %d: three equal bands', (close) => {
    const state = new BOLLState(20, 2)
    for (let i = 0; i < 20; i++) state.add(close)
    // 12.34 makes the rounded variance negative, 7 makes it exactly 0.
    expect(state.sumSq / 20 - (state.sum / 20) ** 2).toBeLessThanOrEqual(0)
    for (let i = 0; i < 40; i++) state.add(close)
    expect(state.data.slice(19).every(({ upper, middle, lower }) => upper === middle && middle === lower)).toBe(true)
  })

  it('keeps the newer of two equal highs in the KDJ queue, with the same highest high', () => {
    const queue = highestQueue()
    queue.push(5, 0, 3)
    queue.push(4, 1, 3)
    queue.push(5, 2, 3)
    expect(queue.values.slice(-1)).toEqual([5])
    expect(queue.indexes.filter((_, i) => i >= queue.values.length - 1)).toEqual([2])
    expect(queue.front()).toBe(5)
    // Index 0 has left the window at index 3; the high of index 2 is still the window's highest.
    queue.push(1, 3, 3)
    expect(queue.front()).toBe(5)
  })

  it('gives the same KDJ through the queue as a scan of the window', () => {
    const bars = randomBars(500, 21)
    const state = new KDJState(9, 3, 3)
    bars.forEach((b, i) => {
      state.add(b[4], b[3], b[2])
      if (i < 8) return
      const window = bars.slice(i - 8, i + 1)
      const hh = Math.max(...window.map((w) => w[4]))
      const ll = Math.min(...window.map((w) => w[3]))
      expect([state.maxQ.front(), state.minQ.front()]).toEqual([hh, ll])
    })
  })
})
