// KDJ over a window of N bars with fixed 2/3 and 1/3 smoothing; the second and third settings values
// are carried but never used. The whole-series line delivers an exact 0 as null (the recurrence keeps
// the 0); the bar-by-bar state keeps the 0.
import type { Bar } from '../bar'
import { CLOSE, HIGH, LOW } from '../bar'
import { nullIfZero, periodOrZero } from './period'
import type { KDJEntry, KDJLines, NumberEntry } from './types'
import { highestQueue, lowestQueue } from './window-extremes'

export class KDJState {
  readonly kPeriod: number
  count = 0
  readonly maxQ = highestQueue()
  readonly minQ = lowestQueue()
  prevK = 0
  prevD = 0
  readonly data: KDJEntry[] = []
  // The same entries split into lines, so that reading the result costs nothing.
  readonly lines: KDJLines = { k: [], d: [], j: [] }

  constructor(kPeriod: unknown, _m1?: unknown, _m2?: unknown) {
    this.kPeriod = periodOrZero(kPeriod)
  }

  add(high: number, low: number, close: number): void {
    const i = this.count
    this.count += 1
    if (this.kPeriod === 0) return this.push(null, null, null)
    this.maxQ.push(high, i, this.kPeriod)
    this.minQ.push(low, i, this.kPeriod)
    if (this.count < this.kPeriod) return this.push(null, null, null)
    const hh = this.maxQ.front()
    const ll = this.minQ.front()
    const rsv = hh === ll ? 50 : ((close - ll) / (hh - ll)) * 100
    let k: number
    let d: number
    if (this.count === this.kPeriod) {
      k = rsv
      d = rsv
    } else {
      k = (2 / 3) * this.prevK + (1 / 3) * rsv
      d = (2 / 3) * this.prevD + (1 / 3) * k
    }
    this.prevK = k
    this.prevD = d
    this.push(k, d, 3 * k - 2 * d)
  }

  private push(k: NumberEntry, d: NumberEntry, j: NumberEntry): void {
    this.data.push({ k, d, j })
    this.lines.k.push(k)
    this.lines.d.push(d)
    this.lines.j.push(j)
  }
}

// The whole-series line, resumable: the same recurrence, with exact zeros delivered as null.
export class KDJBatch {
  readonly lines: KDJLines = { k: [], d: [], j: [] }
  private readonly state: KDJState

  constructor(kPeriod: unknown) {
    this.state = new KDJState(kPeriod)
  }

  add(high: number, low: number, close: number): void {
    this.state.add(high, low, close)
    const { k, d, j } = this.state.data[this.state.data.length - 1]
    this.lines.k.push(k === null ? null : nullIfZero(k))
    this.lines.d.push(d === null ? null : nullIfZero(d))
    this.lines.j.push(j === null ? null : nullIfZero(j))
  }
}

export function calculateKDJ(bars: readonly Bar[], n: unknown, _m1?: unknown, _m2?: unknown): KDJEntry[] {
  const batch = new KDJBatch(n)
  for (const bar of bars) batch.add(bar[HIGH], bar[LOW], bar[CLOSE])
  const { k, d, j } = batch.lines
  return k.map((_, i) => ({ k: k[i], d: d[i], j: j[i] }))
}
