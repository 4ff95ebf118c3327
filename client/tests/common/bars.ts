import type { Bar } from '../../chart/bar'

// Daily bars from closes: each bar opens at its close and spans ±0.5.
export function barsFromCloses(closes: number[], firstDay = 1): Bar[] {
  return closes.map((close, i) => [`202401${String(firstDay + i).padStart(2, '0')}`, close, close, close - 0.5, close + 0.5, 1000])
}
