// The period switch, chart side: the daily series now displayed is drawn as daily, weekly or monthly
// bars, with the marks moved onto the bars that hold their days. The description is replaced.
import { storage } from '../../app/storage'
import type { ChartHandle, CurrentOption } from '../chart-handle'
import { readOption } from '../chart-handle'
import { buildAndStoreChartOption, dailyBars, storeDisplayedBars } from '../draw-chart'
import type { ChartMark } from '../option/marks'
import { liftStartPin } from '../option/marks'
import { MARK_SIZE } from '../option/series-options'
import type { Period } from '../period-view'
import { moveMarksToPeriod, periodBars, periodZoom } from '../period-view'
import { getSettings } from '../settings'

// The marks of the candlestick series of a description read back from the chart.
export function candleMarksOf(option: CurrentOption): ChartMark[] {
  const candles = option.series?.find((s) => s.type === 'candlestick')
  return (candles?.markPoint?.data ?? []) as ChartMark[]
}

export function switchPeriod(chart: ChartHandle | null, period: Period, marks?: readonly ChartMark[]): void {
  if (chart === null) return
  const daily = dailyBars()
  if (daily.length === 0) return
  const bars = periodBars(daily, period)
  // Bars that all fail to read leave no weekly or monthly bar to draw.
  if (bars.length === 0) return
  const source = marks !== undefined && marks.length > 0 ? marks : candleMarksOf(readOption(chart))
  const drawn = liftStartPin(moveMarksToPeriod(source, bars, period), MARK_SIZE)
  const option = buildAndStoreChartOption(bars, getSettings(), { marks: drawn, zoom: periodZoom(period) })
  storeDisplayedBars(bars, { defer: true })
  storage.set('periodMode', period)
  chart.setOption(option, true)
}
