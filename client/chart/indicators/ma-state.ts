// Bar-by-bar MA and VMA. The MA keeps a compensated (Kahan) running sum and shows "-" during its
// warm-up; the VMA subtracts the oldest volume before it emits. Both may differ from the whole-series
// lines in the last binary digits (and so, rarely, in the second decimal of an MA).
import { periodOrZero } from './period'
import type { NumberEntry } from './types'

export class MAState {
  readonly day: number
  count = 0
  sum = 0
  c = 0
  readonly closes: number[] = []
  readonly data: string[] = []

  constructor(day: unknown) {
    this.day = periodOrZero(day)
  }

  add(x: number): void {
    this.count += 1
    this.accumulate(x)
    if (this.day > 0 && this.count > this.day) this.accumulate(-this.closes[this.count - 1 - this.day])
    this.closes.push(x)
    this.data.push(this.day === 0 || this.count <= this.day ? '-' : (this.sum / this.day).toFixed(2))
  }

  private accumulate(value: number): void {
    const y = value - this.c
    const t = this.sum + y
    this.c = t - this.sum - y
    this.sum = t
  }
}

export class VMAState {
  readonly period: number
  count = 0
  sum = 0
  readonly vols: number[] = []
  readonly data: NumberEntry[] = []

  constructor(period: unknown) {
    this.period = periodOrZero(period)
  }

  add(v: number): void {
    this.count += 1
    this.vols.push(v)
    this.sum += v
    if (this.count > this.period) this.sum -= this.vols[this.count - 1 - this.period]
    this.data.push(this.period === 0 || this.count < this.period ? null : this.sum / this.period)
  }
}
