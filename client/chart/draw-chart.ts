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
let daily: readonly Bar[] | null = null

// A step changes one bar, but storing a series copies all of it: while the user steps, the series are
// kept here and written once stepping pauses (or when the page is left, see flushChartStorage).
const WRITE_DELAY_MS = 800
const pending = new Map<string, readonly Bar[]>()
let writeTimer: ReturnType<typeof setTimeout> | null = null

export function flushChartStorage(): void {
  if (writeTimer !== null) clearTimeout(writeTimer)
  writeTimer = null
  const writes = [...pending]
  pending.clear()
  for (const [key, bars] of writes) storage.set(key, bars)
}

function storeBars(key: string, bars: readonly Bar[], defer: boolean): void {
  if (!defer) {
    pending.delete(key)
    storage.set(key, bars)
    return
  }
  pending.set(key, bars)
  if (writeTimer !== null) clearTimeout(writeTimer)
  writeTimer = setTimeout(flushChartStorage, WRITE_DELAY_MS)
}

export interface StoreOptions {
  // Write later: the caller may store the same, grown, series again very soon.
  defer?: boolean
}

export function storeDisplayedBars(bars: readonly Bar[], options: StoreOptions = {}): void {
  displayed = bars
  storeBars('newData', bars, options.defer ?? false)
}

export function storeDailyBars(bars: readonly Bar[], options: StoreOptions = {}): void {
  daily = bars
  storeBars('originalDailyData', bars, options.defer ?? false)
}

const readSeries = (key: string): Bar[] | null => {
  const stored: unknown = storage.get(key)
  return Array.isArray(stored) && stored.length > 0 ? (stored as Bar[]) : null
}

export function displayedBarAt(index: number): Bar | undefined {
  if (displayed === null) displayed = readSeries('newData') ?? []
  return displayed[index]
}

// The daily series now displayed: "originalDailyData", or "newData" when that is absent.
export function dailyBars(): readonly Bar[] {
  if (daily !== null && daily.length > 0) return daily
  return readSeries('originalDailyData') ?? readSeries('newData') ?? []
}

export function storeLatestValues(latest: LatestValues): void {
  storage.set('latestValues', latest)
}

// The description of `bars`, with the latest values of its lines stored on the way.
export function buildAndStoreChartOption(bars: readonly Bar[], settings: TrainingSettings, extras: ChartOptionExtras = {}): EChartsOption {
  assert(bars.length > 0, 'a chart needs at least one bar')
  const lines = recalcAll(bars, settings)
  storeLatestValues(latestFromResult(lines, bars[bars.length - 1], settings))
  return buildChartOption(bars, settings, { barAt: displayedBarAt, ...extras, lines })
}

// First drawing of a page's chart. The description replaces whatever the chart showed (a restarted run
// reuses the chart).
export function setOption(chart: ChartHandle, bars: readonly Bar[]): void {
  storeDisplayedBars(bars)
  storeDailyBars(bars)
  const settings = getSettings()
  storage.set('settings', settings)
  chart.setOption(buildAndStoreChartOption(bars, settings), true)
}
