// The stepping update's fast path: indicator lines and series data kept up to date bar by bar, and a
// merge-mode patch that carries only series data, marks and categories (no other axis settings, no
// tooltip; the panes' room for the price labels only when it grows). The
// series data are typed rows that only ever grow (an entry never changes once a later bar exists).
// The lines are exactly those of the full update: the whole-series lines on training pages, the
// bar-by-bar states where the page asks for the fast render (battle and race pages).
import type { EChartsOption, SeriesOption } from 'echarts'
import { zrUtil } from 'echarts/core'
import type { Bar } from '../bar'
import { CLOSE, DATE, HIGH, LOW, OPEN, VOLUME } from '../bar'
import { createBatchLines } from '../indicators/batch-lines'
import type { BatchLines } from '../indicators/batch-lines'
import { createIncrementer } from '../indicators/incrementer'
import type { LatestValues } from '../indicators/latest-values'
import { latestFromResult } from '../indicators/latest-values'
import { toPeriod } from '../indicators/period'
import type { IndicatorResult } from '../indicators/types'
import type { TrainingSettings } from '../settings'
import type { Span } from '../zoom'
import { PANE_COUNT, panesRight } from './layout'
import type { ChartMark } from './marks'
import type { PaneSeries } from './pane-series'
import { lineOf, paneSeriesList, steppingOrder } from './pane-series'
import type { PriceRange } from './price-label-room'
import { typedCandleSeries, typedLineSeries, typedMacdBarSeries, typedVolumeSeries } from './series-options'
import { entryNumber, TypedRows } from './typed-rows'

export interface StepPatchInput {
  // New candlestick marks; absent: the chart keeps its marks.
  marks?: readonly ChartMark[]
  // The inside zoom window to apply with the same patch.
  zoom?: Span
}

export interface ChartStepper {
  // The settings record as JSON: a stepper serves only the settings it was built from.
  readonly fingerprint: string
  readonly fastRender: boolean
  // Number of bars fed.
  readonly length: number
  // Feeds the bars added since the last call; `bars` must extend the bars fed so far.
  sync(bars: readonly Bar[]): void
  // True when `bars` extends what was fed: same settings, not shorter, same last bar.
  serves(settings: TrainingSettings, bars: readonly Bar[], fastRender: boolean): boolean
  patch(input?: StepPatchInput): EChartsOption
  // Newest whole-series values (what "latestValues" holds after the update).
  latestValues(): LatestValues
}

const sameBar = (a: Bar, b: Bar): boolean => a.every((value, i) => Object.is(value, b[i]))

// ECharts clones the option it is given, typed arrays included, unless an array is marked as one value.
// The chart may keep ours as they are: a row handed out is never written again, and the dates only
// grow at the end right before the next patch hands them over.
function handedOver<T extends object>(data: T): T {
  zrUtil.setAsPrimitive(data)
  return data
}

export function createChartStepper(settings: TrainingSettings, fastRender: boolean): ChartStepper {
  const fingerprint = JSON.stringify(settings)
  const batch: BatchLines = createBatchLines(settings)
  const incremental = fastRender ? createIncrementer(settings) : null
  const drawn: IndicatorResult = (incremental ?? batch).getResult()
  const items = steppingOrder(paneSeriesList(settings))
  // The stepping update hides the MACD warm-up (entries below slow − 1) instead of drawing zeros.
  const hiddenBelow = (toPeriod(settings.macdList[1]) ?? 1) - 1
  const dates: string[] = handedOver([])
  const candles = new TypedRows(5)
  const volumes = new TypedRows(3)
  const lineRows = new Map<string, TypedRows>()
  for (const item of items) if (item.ref.kind !== 'volume') lineRows.set(item.id, new TypedRows(2))
  let lastBar: Bar | null = null
  const prices: PriceRange = { lowest: Infinity, highest: -Infinity }
  // The label room the chart was last given; null: nothing yet.
  let handedRight: number | null = null

  function entryOf(item: PaneSeries, i: number): number {
    const { ref } = item
    if (ref.kind === 'volume') return NaN
    if (ref.kind === 'macd' && i < hiddenBelow) return NaN
    return entryNumber(lineOf(drawn, ref)[i])
  }

  function addBar(bar: Bar): void {
    batch.addBar(bar)
    incremental?.addBar(bar)
    const i = dates.length
    dates.push(bar[DATE])
    candles.push([i, bar[OPEN], bar[CLOSE], bar[LOW], bar[HIGH]])
    // A bar whose close equals its open counts as rising.
    volumes.push([i, bar[VOLUME], bar[CLOSE] >= bar[OPEN] ? 1 : 0])
    for (const item of items) lineRows.get(item.id)?.push([i, entryOf(item, i)])
    lastBar = bar
    prices.lowest = Math.min(prices.lowest, bar[LOW])
    prices.highest = Math.max(prices.highest, bar[HIGH])
  }

  function seriesOf(item: PaneSeries): SeriesOption {
    const { ref } = item
    if (ref.kind === 'volume') return typedVolumeSeries(item, handedOver(volumes.view()))
    const rows = handedOver((lineRows.get(item.id) as TypedRows).view())
    return ref.kind === 'macd' && ref.line === 'bar' ? typedMacdBarSeries(item, rows) : typedLineSeries(item, rows)
  }

  return {
    fingerprint,
    fastRender,
    get length() {
      return dates.length
    },
    sync(bars) {
      for (let i = dates.length; i < bars.length; i++) addBar(bars[i])
    },
    serves(other, bars, otherFastRender) {
      if (otherFastRender !== fastRender || JSON.stringify(other) !== fingerprint || bars.length < dates.length) return false
      return lastBar === null || sameBar(bars[dates.length - 1], lastBar)
    },
    patch(input = {}) {
      const option: EChartsOption = {
        xAxis: Array.from({ length: PANE_COUNT }, () => ({ data: dates })),
        series: [typedCandleSeries(handedOver(candles.view()), input.marks), ...items.map(seriesOf)],
      }
      const right = panesRight(prices)
      if (handedRight === null || right > handedRight) {
        option.grid = Array.from({ length: PANE_COUNT }, () => ({ right }))
        handedRight = right
      }
      if (input.zoom !== undefined) option.dataZoom = [{ type: 'inside', start: input.zoom.start, end: input.zoom.end }]
      return option
    },
    latestValues() {
      return lastBar === null ? {} : latestFromResult(batch.getResult(), lastBar, settings)
    },
  }
}

// For the page that keeps a stepper: reuse it while it still serves, otherwise start afresh.
export function stepperFor(current: ChartStepper | null, settings: TrainingSettings, bars: readonly Bar[], fastRender: boolean): ChartStepper {
  const stepper = current !== null && current.serves(settings, bars, fastRender) ? current : createChartStepper(settings, fastRender)
  stepper.sync(bars)
  return stepper
}
