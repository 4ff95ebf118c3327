// Putting another indicator into one pane: the choice is stored in the settings at once and the chart
// is drawn anew in the page's period, keeping its marks and zoom window.
import { storage } from '../../app/storage'
import { readOption } from '../chart-handle'
import { buildAndStoreChartOption, dailyBars } from '../draw-chart'
import { withPaneIndicator } from '../indicator-buttons'
import { periodBars } from '../period-view'
import { getSettings } from '../settings'
import type { Span } from '../zoom'
import type { ChartPage } from './chart-page'
import { candleMarksOf } from './period-switch'

export function updatePaneIndicator(page: ChartPage, indicator: string, position: number, upIndicValues: () => void): void {
  const current = getSettings()
  if (!Array.isArray(current.series) || current.series.length === 0) return
  const settings = withPaneIndicator(current, position, indicator)
  storage.set('settings', settings)
  const daily = dailyBars()
  const chart = page.chart
  if (daily.length === 0 || chart === null) return
  // The period the page draws now (a period left in storage by an earlier page may differ from it).
  const bars = periodBars(daily, page.periodMode)
  if (bars.length === 0) return
  const shown = readOption(chart)
  const marks = candleMarksOf(shown)
  const inside = (shown.dataZoom ?? []).find((w) => w.type === 'inside')
  const zoom: Span | undefined = inside === undefined ? undefined : { start: inside.start ?? 0, end: inside.end ?? 100 }
  const option = buildAndStoreChartOption(bars, settings, { marks: marks.length > 0 ? marks : undefined, zoom })
  upIndicValues()
  chart.setOption(option, true)
  page.zbMethod?.()
}
