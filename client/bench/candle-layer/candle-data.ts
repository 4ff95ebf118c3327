// The bars the pane shows and their moving averages, grown one bar per step with the same MA lines
// the chart uses, kept as numbers (NaN where a line has no value yet).
import type { Bar } from '../../chart/bar'
import { CLOSE, HIGH, LOW } from '../../chart/bar'
import { MABatch } from '../../chart/indicators/ma'
import { MA_COLORS } from '../../chart/option/colors'
import { drawnMAPeriods } from '../../chart/option/pane-series'
import type { BarWindow } from './layout'

export interface MALine {
  color: string
  values: number[]
}

export interface CandleData {
  readonly bars: Bar[]
  readonly lines: MALine[]
  push(bar: Bar): void
  // Lowest and highest value drawn in `window`: bar extremes and the MA lines.
  extent(window: BarWindow): { low: number; high: number }
}

export function createCandleData(maList: readonly unknown[]): CandleData {
  const bars: Bar[] = []
  const sources = drawnMAPeriods(maList).map(({ period }, k) => ({ batch: new MABatch(period), line: { color: MA_COLORS[k % MA_COLORS.length], values: [] as number[] } }))
  const lines = sources.map((s) => s.line)
  return {
    bars,
    lines,
    push(bar) {
      bars.push(bar)
      for (const { batch, line } of sources) {
        batch.add(bar[CLOSE])
        const entry = batch.data[batch.data.length - 1]
        line.values.push(entry === null ? NaN : Number(entry))
      }
    },
    extent({ first, count }) {
      let low = Infinity
      let high = -Infinity
      for (let i = first; i < first + count; i++) {
        if (bars[i][LOW] < low) low = bars[i][LOW]
        if (bars[i][HIGH] > high) high = bars[i][HIGH]
        for (const { values } of lines) {
          const v = values[i]
          if (v < low) low = v // NaN compares false
          if (v > high) high = v
        }
      }
      return { low, high }
    },
  }
}
