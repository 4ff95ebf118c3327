// The storage side of drawing: the displayed series ("newData"), the daily series ("originalDailyData"),
// the latest values ("latestValues") and the settings record written back after its migration.
// The builders in option/ stay pure; everything that touches storage is here.
import type { EChartsOption } from 'echarts'
import { storage } from '../app/storage'
import { assert } from './assert'
import type { Bar } from './bar'
import type { ChartHandle } from './chart-handle'
import type { LatestValues } from './indicators/latest-values'
import { latestFromResult } from './indicators/latest-values'
import { recalcAll } from './indicators/recalc-all'
import type { ChartOptionExtras } from './option/build-chart-option'
import { buildChartOption } from './option/build-chart-option'
import type { TrainingSettings } from './settings'
import { getSettings } from './settings'

// The tooltip reads the displayed series at every pointer move; reading it back from storage each time
// would copy the whole series, so the last one written is kept here. Write "newData" only through
// storeDisplayedBars so that the two never disagree.
let displayed: readonly Bar[] | null = null

export function storeDisplayedBars(bars: readonly Bar[]): void {
  displayed = bars
  storage.set('newData', bars)
}

export function storeDailyBars(bars: readonly Bar[]): void {
  storage.set('originalDailyData', bars)
}

export function displayedBarAt(index: number): Bar | undefined {
  if (displayed === null) {
    const stored: unknown = storage.get('newData')
    displayed = Array.isArray(stored) ? (stored as Bar[]) : []
  }
  return displayed[index]
}

export function storeLatestValues(latest: LatestValues): void {
  storage.set('latestValues', latest)
}

// The description of `bars`, with the latest values of its lines stored on the way.
export function buildAndStoreChartOption(chart: ChartHandle | null, bars: readonly Bar[], settings: TrainingSettings, extras: ChartOptionExtras = {}): EChartsOption {
  assert(bars.length > 0, 'a chart needs at least one bar')
  const lines = recalcAll(bars, settings)
  storeLatestValues(latestFromResult(lines, bars[bars.length - 1], settings))
  return buildChartOption(chart, bars, settings, { barAt: displayedBarAt, ...extras, lines })
}

// First drawing of a page's chart. The description replaces whatever the chart showed (a restarted run
// reuses the chart).
export function setOption(chart: ChartHandle, bars: readonly Bar[]): void {
  storeDisplayedBars(bars)
  storeDailyBars(bars)
  const settings = getSettings()
  storage.set('settings', settings)
  chart.setOption(buildAndStoreChartOption(chart, bars, settings), true)
}
