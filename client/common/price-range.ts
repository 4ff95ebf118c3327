// The stock's own change and amplitude over a run window, in percent of the start bar's open.

import { CLOSE, HIGH, LOW, OPEN, type Bar } from '../chart/bar'
import { fixed2 } from './numbers'

export interface PriceRange {
  priceChange: string
  priceAmplitude: string
}

export function CAA(bars: readonly Bar[]): PriceRange {
  const open = bars.length > 0 ? Number(bars[0][OPEN]) : 0
  // An empty window or a bad open gives zeros instead of NaN text in a stored record.
  if (!(open > 0)) return { priceChange: fixed2(0), priceAmplitude: fixed2(0) }
  const close = Number(bars[bars.length - 1][CLOSE])
  let high = -Infinity
  let low = Infinity
  for (const bar of bars) {
    high = Math.max(high, Number(bar[HIGH]))
    low = Math.min(low, Number(bar[LOW]))
  }
  return {
    priceChange: fixed2(((close - open) / open) * 100),
    priceAmplitude: fixed2(((high - low) / open) * 100),
  }
}
