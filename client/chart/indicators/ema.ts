// Exponential average: zeros for the first `period` entries, then seeded with the value at
// index period − 1 itself (not an average of the first values).
import { periodOrZero } from './period'

export class EMAState {
  readonly period: number
  readonly m: number
  emaval: number | undefined = undefined
  readonly buf: number[] = []
  seen = 0

  constructor(period: unknown) {
    this.period = periodOrZero(period)
    this.m = 2 / (this.period + 1)
  }

  // Returns the new entry of the line.
  add(x: number): number {
    if (this.period === 0) return 0
    this.seen += 1
    if (this.seen <= this.period) {
      this.buf.push(x)
      return 0
    }
    const average = this.emaval ?? this.buf[this.period - 1]
    this.emaval = average + this.m * (x - average)
    return this.emaval
  }
}

export function calculateEMA(values: readonly number[], n: unknown): number[] {
  const state = new EMAState(n)
  return values.map((x) => state.add(x))
}
