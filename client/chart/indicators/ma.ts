// MA of the close and VMA of the volume, as whole-series lines. Both are resumable: feeding one more
// value appends one entry and leaves the earlier ones alone, which the stepping update relies on.
import type { Bar } from '../bar'
import { CLOSE, VOLUME } from '../bar'
import { periodOrZero } from './period'
import type { MAEntry, NumberEntry } from './types'

// The first value stands at index n, one bar later than a full window would allow;
// each value is the direct sum of the n closes ending at the bar, as text with two decimals.
export class MABatch {
  readonly data: MAEntry[] = []
  private readonly closes: number[] = []

  constructor(private readonly n: number = 0) {}

  add(close: number): void {
    const { closes, n } = this
    closes.push(close)
    const i = closes.length - 1
    if (n === 0 || i < n) {
      this.data.push(null)
      return
    }
    let sum = 0
    for (let k = i; k > i - n; k--) sum += closes[k]
    // toFixed rounds the exact binary value, an exact tie away from zero.
    this.data.push((sum / n).toFixed(2))
  }
}

// Running sum: add the newest volume, emit, then take out the oldest of the window.
export class VMABatch {
  readonly data: NumberEntry[] = []
  private readonly vols: number[] = []
  private sum = 0

  constructor(private readonly n: number = 0) {}

  add(volume: number): void {
    const { vols, n } = this
    vols.push(volume)
    const i = vols.length - 1
    if (n === 0) {
      this.data.push(null)
      return
    }
    this.sum += volume
    if (i < n - 1) {
      this.data.push(null)
      return
    }
    this.data.push(this.sum / n)
    this.sum -= vols[i - n + 1]
  }
}

export function calculateMA(bars: readonly Bar[], n: unknown): MAEntry[] {
  const line = new MABatch(periodOrZero(n))
  for (const bar of bars) line.add(bar[CLOSE])
  return line.data
}

export function calculateVMA(bars: readonly Bar[], n: unknown): NumberEntry[] {
  const line = new VMABatch(periodOrZero(n))
  for (const bar of bars) line.add(bar[VOLUME])
  return line.data
}
