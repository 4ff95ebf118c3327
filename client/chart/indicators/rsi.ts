// RSI with Wilder's smoothing. The first average divides the n − 1 changes before index n − 1 by n.
import type { Bar } from '../bar'
import { CLOSE } from '../bar'
import { periodOrZero } from './period'
import type { NumberEntry } from './types'

export class RSIState {
  readonly period: number
  count = 0
  prevClose = 0
  readonly wg: number[] = []
  readonly wl: number[] = []
  avgGain = 0
  avgLoss = 0
  readonly data: NumberEntry[] = []

  constructor(period: unknown) {
    this.period = periodOrZero(period)
  }

  add(x: number): void {
    this.count += 1
    if (this.count === 1 || this.period === 0) {
      this.prevClose = x
      this.data.push(null)
      return
    }
    const change = x - this.prevClose
    this.prevClose = x
    const gain = Math.max(change, 0)
    const loss = Math.max(-change, 0)
    this.wg.push(gain)
    this.wl.push(loss)
    if (this.wg.length > this.period) {
      this.wg.shift()
      this.wl.shift()
    }
    const { period } = this
    const r = this.count - 1
    if (r < period - 1) {
      this.data.push(null)
      return
    }
    if (r === period - 1) {
      this.avgGain = sum(this.wg) / period
      this.avgLoss = sum(this.wl) / period
    } else {
      this.avgGain = (this.avgGain * (period - 1) + gain) / period
      this.avgLoss = (this.avgLoss * (period - 1) + loss) / period
    }
    // No loss at all reads as 100, also when nothing moved.
    this.data.push(this.avgLoss === 0 ? 100 : 100 - 100 / (1 + this.avgGain / this.avgLoss))
  }
}

function sum(values: readonly number[]): number {
  let total = 0
  for (const v of values) total += v
  return total
}

export function calculateRSI(bars: readonly Bar[], n: unknown): NumberEntry[] {
  const state = new RSIState(n)
  for (const bar of bars) state.add(bar[CLOSE])
  return state.data
}
