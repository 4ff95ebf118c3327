// The whole chart description for a bar series: panes, axes, series, marks, zoom window, tooltip. The
// tool row is the page's own (chart-tools.vue).
import type { EChartsOption, SeriesOption } from 'echarts'
import { assert } from '../assert'
import type { Bar } from '../bar'
import { DATE, HIGH } from '../bar'
import { recalcAll } from '../indicators/recalc-all'
import type { IndicatorResult } from '../indicators/types'
import type { ScreenSize } from '../rpx'
import { rpxToPx } from '../rpx'
import type { TrainingSettings } from '../settings'
import type { Span } from '../zoom'
import { PALETTE, TEXT } from './colors'
import { grids, xAxes, yAxes } from './layout'
import type { ChartMark } from './marks'
import { firstDrawStartMark } from './marks'
import type { PaneSeries } from './pane-series'
import { lineOf, paneSeriesList } from './pane-series'
import { priceRange } from './price-label-room'
import { candleSeries, candleValue, lineSeries, macdBarSeries, SERIES_LAYER, volumeItem, volumeSeries } from './series-options'
import type { BarLookup } from './tooltip'
import { tooltip } from './tooltip'

export const DEFAULT_ZOOM: Span = { start: 75, end: 100 }

export interface ChartOptionExtras {
  // The batch lines over `bars`, when the caller has them already.
  lines?: IndicatorResult
  // The series the tooltip describes (the displayed one); the drawn bars when absent.
  barAt?: BarLookup
  // Replace the start mark (period switch, indicator switch).
  marks?: readonly ChartMark[]
  zoom?: Span
  screen?: ScreenSize
}

function indicatorSeries(item: PaneSeries, bars: readonly Bar[], lines: IndicatorResult): SeriesOption {
  const { ref } = item
  if (ref.kind === 'volume') return volumeSeries(item, bars.map((bar) => volumeItem(bar, 'first')))
  if (ref.kind === 'macd' && ref.line === 'bar') return macdBarSeries(item, lines.MACD.bar)
  return lineSeries(item, lineOf(lines, ref))
}

export function buildChartOption(bars: readonly Bar[], settings: TrainingSettings, extras: ChartOptionExtras = {}): EChartsOption {
  assert(bars.length > 0, 'a chart needs at least one bar')
  const lines = extras.lines ?? recalcAll(bars, settings)
  const last = bars[bars.length - 1]
  const marks = extras.marks ?? [firstDrawStartMark(last[DATE], last[HIGH], rpxToPx(settings, 23, extras.screen))]
  const zoom = extras.zoom ?? DEFAULT_ZOOM
  return {
    animation: false,
    color: [...PALETTE],
    textStyle: { color: TEXT },
    legend: { show: false },
    grid: grids(priceRange(bars)),
    xAxis: xAxes(bars.map((bar) => bar[DATE])),
    yAxis: yAxes(),
    // One pointer across the three panes, so the tooltip lists the series of every pane.
    axisPointer: { link: [{ xAxisIndex: 'all' }], zlevel: SERIES_LAYER },
    series: [candleSeries(bars.map(candleValue), marks), ...paneSeriesList(settings).map((item) => indicatorSeries(item, bars, lines))],
    dataZoom: [{ type: 'inside', xAxisIndex: [0, 1, 2], start: zoom.start, end: zoom.end }],
    tooltip: tooltip(extras.barAt ?? ((i) => bars[i])),
  }
}
