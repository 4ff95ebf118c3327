// The stepping update as first described: every step stores the whole series, recomputes every line,
// reads the description back, builds the full description and applies it, then moves the zoom window
// with a second read and apply. Kept here only as the baseline of the benchmark.
import { storage } from '../app/storage'
import type { Bar } from '../chart/bar'
import { DATE, HIGH } from '../chart/bar'
import type { ChartHandle } from '../chart/chart-handle'
import { readOption } from '../chart/chart-handle'
import { displayedBarAt } from '../chart/draw-chart'
import { getLatestValues } from '../chart/indicators/latest-values'
import { recalcAll } from '../chart/indicators/recalc-all'
import { buildChartOption } from '../chart/option/build-chart-option'
import type { ChartMark } from '../chart/option/marks'
import { steppingStartMark } from '../chart/option/marks'
import type { PriceHeader } from '../chart/price-header'
import { initHeader } from '../chart/price-header'
import { getSettings } from '../chart/settings'
import { justZoom, keptWindowStart } from '../chart/zoom'

export function fullRebuildStep(chart: ChartHandle, bars: readonly Bar[], start: Bar, marks: readonly ChartMark[], header: PriceHeader): void {
  const settings = getSettings()
  storage.set('newData', bars)
  storage.set('originalDailyData', bars)
  storage.set('latestValues', getLatestValues(bars, settings))
  const current = readOption(chart)
  const inside = (current.dataZoom ?? []).find((w) => w.type === 'inside') ?? { start: 75, end: 100 }
  const lines = recalcAll(bars, settings)
  const option = buildChartOption(bars, settings, {
    lines,
    barAt: displayedBarAt,
    marks: [steppingStartMark(start[DATE], start[HIGH]), ...marks],
    zoom: { start: inside.start ?? 75, end: inside.end ?? 100 },
  })
  chart.setOption(option)
  initHeader(header, bars)
  justZoom(chart, keptWindowStart({ start: inside.start ?? 75, end: inside.end ?? 100 }, bars.length))
}
