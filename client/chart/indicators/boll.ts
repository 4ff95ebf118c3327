// Bollinger bands: mean of the last n closes ± k population standard deviations (divided by n).
// The whole-series line works in two passes over the window and delivers an exact 0 as null; the
// bar-by-bar state keeps a sum and a sum of squares, clamps the variance at 0 and keeps 0.
import type { Bar } from '../bar'
import { CLOSE } from '../bar'
import { nullIfZero, toPeriod } from './period'
import type { BOLLEntry, BOLLLines, NumberEntry } from './types'

function readMultiplier(mult: unknown): number | null {
  const k = typeof mult === 'string' && mult.trim() === '' ? 0 : Number(mult)
  return Number.isFinite(k) ? k : null
}

abstract class BandLines {
  readonly lines: BOLLLines = { upper: [], middle: [], lower: [] }
  readonly closes: number[] = []
  readonly period: number
  readonly mult: number
  protected readonly valid: boolean

  constructor(period: unknown, mult: unknown) {
    const n = toPeriod(period)
    const k = readMultiplier(mult)
    this.valid = n !== null && k !== null
    this.period = n ?? 0
    this.mult = k ?? 0
  }

  protected push(upper: NumberEntry, middle: NumberEntry, lower: NumberEntry): void {
    this.lines.upper.push(upper)
    this.lines.middle.push(middle)
    this.lines.lower.push(lower)
  }
}

export class BOLLBatch extends BandLines {
  add(x: number): void {
    const { closes, period: n } = this
    closes.push(x)
    const i = closes.length - 1
    if (!this.valid || i < n - 1) return this.push(null, null, null)
    let sum = 0
    for (let t = i - n + 1; t <= i; t++) sum += closes[t]
    const mean = sum / n
    let squares = 0
    for (let t = i - n + 1; t <= i; t++) squares += (closes[t] - mean) ** 2
    const sd = Math.sqrt(squares / n)
    this.push(nullIfZero(mean + this.mult * sd), nullIfZero(mean), nullIfZero(mean - this.mult * sd))
  }
}

export class BOLLState extends BandLines {
  count = 0
  sum = 0
  sumSq = 0
  readonly data: BOLLEntry[] = []

  add(x: number): void {
    const { closes, period } = this
    this.count += 1
    closes.push(x)
    this.sum += x
    this.sumSq += x * x
    if (this.count > period) {
      const old = closes[this.count - 1 - period]
      this.sum -= old
      this.sumSq -= old * old
    }
    if (!this.valid || this.count < period) return this.record(null, null, null)
    const mean = this.sum / period
    const deviation = Math.sqrt(Math.max(0, this.sumSq / period - mean * mean))
    this.record(mean + deviation * this.mult, mean, mean - deviation * this.mult)
  }

  private record(upper: NumberEntry, middle: NumberEntry, lower: NumberEntry): void {
    this.data.push({ upper, middle, lower })
    this.push(upper, middle, lower)
  }
}

export function calculateBOLL(bars: readonly Bar[], n: unknown, k: unknown): BOLLEntry[] {
  const batch = new BOLLBatch(n, k)
  for (const bar of bars) batch.add(bar[CLOSE])
  const { upper, middle, lower } = batch.lines
  return upper.map((_, i) => ({ upper: upper[i], middle: middle[i], lower: lower[i] }))
}
