// ECharts series of the candlesticks and of every indicator line.
import type { BarSeriesOption, CandlestickSeriesOption, LineSeriesOption } from 'echarts'
import type { Bar } from '../bar'
import { CLOSE, HIGH, LOW, OPEN, VOLUME } from '../bar'
import * as C from './colors'
import type { ChartMark } from './marks'
import type { PaneSeries } from './pane-series'

export const CANDLE_ID = 'candles'
export const CANDLE_NAME = '日K'

export type CandleValue = [open: number, close: number, low: number, high: number]

export const candleValue = (bar: Bar): CandleValue => [bar[OPEN], bar[CLOSE], bar[LOW], bar[HIGH]]

// Marks without a size of their own.
export const MARK_SIZE = 14

// The series, their marks and the pointer get a canvas of their own above the grid and axes: WebKitGTK
// paints a step sooner that way (the bench's "one-layer" lever is the single canvas, for comparison).
export const SERIES_LAYER = 1

// Equal open and close: the chart compares with the previous close (rising when not lower), as wanted.
// Without marks the series leaves the chart's current marks as they are (merge mode).
export function candleSeries(candles: readonly CandleValue[], marks?: readonly ChartMark[]): CandlestickSeriesOption {
  const series: CandlestickSeriesOption = {
    id: CANDLE_ID,
    type: 'candlestick',
    name: CANDLE_NAME,
    xAxisIndex: 0,
    yAxisIndex: 0,
    data: candles as CandleValue[],
    zlevel: SERIES_LAYER,
    barWidth: '50%',
    itemStyle: { color: C.RISE_FILL, color0: C.FALL_FILL, borderColor: C.RISE, borderColor0: C.FALL, opacity: 0.9, borderWidth: 1.2 },
  }
  if (marks !== undefined) series.markPoint = { zlevel: SERIES_LAYER, symbolSize: MARK_SIZE, symbolKeepAspect: true, label: { show: true, formatter: '{b}' }, data: [...marks] }
  return series
}

export type VolumeStyle = 'first' | 'step'

export interface VolumeItem {
  value: number
  itemStyle: { color: string; borderColor: string }
}

// A bar whose close equals its open counts as rising. Stepping updates draw lighter colours.
export function volumeItem(bar: Bar, style: VolumeStyle): VolumeItem {
  const rising = bar[CLOSE] >= bar[OPEN]
  if (style === 'first') {
    return { value: bar[VOLUME], itemStyle: rising ? { color: C.RISE_FILL, borderColor: C.RISE } : { color: C.FALL_FILL, borderColor: C.FALL } }
  }
  return { value: bar[VOLUME], itemStyle: rising ? { color: C.STEP_RISE_FILL, borderColor: C.STEP_RISE_BORDER } : { color: C.STEP_FALL_FILL, borderColor: C.STEP_FALL_BORDER } }
}

const axes = (item: PaneSeries): { xAxisIndex: number; yAxisIndex: number } => ({ xAxisIndex: item.pane, yAxisIndex: item.pane })

export function volumeSeries(item: PaneSeries, items: readonly VolumeItem[]): BarSeriesOption {
  return { id: item.id, type: 'bar', name: item.name, ...axes(item), data: items as VolumeItem[], zlevel: SERIES_LAYER, barWidth: '50%', itemStyle: { opacity: 0.9, borderWidth: 1.2 } }
}

// A MACD bar of exactly 0 takes the falling colour. Typed rows arrive as [index, value].
export function macdBarColor(params: { value?: unknown }): string {
  const value = Array.isArray(params.value) ? params.value[1] : params.value
  return Number(value) > 0 ? C.MACD_BAR_UP : C.MACD_BAR_DOWN
}

export function macdBarSeries(item: PaneSeries, values: readonly unknown[]): BarSeriesOption {
  return { id: item.id, type: 'bar', name: item.name, ...axes(item), data: values as number[], zlevel: SERIES_LAYER, barWidth: 1.2, itemStyle: { color: macdBarColor as never } }
}

// Smoothed, without point symbols; null and "-" leave gaps. DIF glows when highlighted.
export function lineSeries(item: PaneSeries, values: readonly unknown[]): LineSeriesOption {
  const series: LineSeriesOption = {
    id: item.id,
    type: 'line',
    name: item.name,
    ...axes(item),
    data: values as number[],
    zlevel: SERIES_LAYER,
    smooth: true,
    symbol: 'none',
    showSymbol: false,
    lineStyle: item.color === undefined ? { width: item.width } : { width: item.width, color: item.color },
  }
  if (item.color !== undefined) series.itemStyle = { color: item.color }
  if (item.name === 'MACD DIF') series.emphasis = { lineStyle: { width: item.width, shadowBlur: 8, shadowColor: C.BLUE } }
  return series
}

// The third value of a stepped volume row: 1 for a rising bar (see volume-visual.ts).
export const RISING_DIMENSION = 'rising'

// Stepping updates hand their data over as typed rows: the category index first, then the values.
export const CANDLE_ROWS = { dimensions: ['x', 'open', 'close', 'lowest', 'highest'], encode: { x: 0, y: [1, 2, 3, 4] } }
export const VALUE_ROWS = { dimensions: ['x', 'y'], encode: { x: 0, y: 1 } }
export const VOLUME_ROWS = { dimensions: ['x', 'y', RISING_DIMENSION], encode: { x: 0, y: 1 } }

export function typedCandleSeries(rows: Float64Array, marks?: readonly ChartMark[]): CandlestickSeriesOption {
  return { ...candleSeries([], marks), ...CANDLE_ROWS, data: rows as never }
}

export function typedVolumeSeries(item: PaneSeries, rows: Float64Array): BarSeriesOption {
  return { ...volumeSeries(item, []), ...VOLUME_ROWS, data: rows as never }
}

export function typedMacdBarSeries(item: PaneSeries, rows: Float64Array): BarSeriesOption {
  return { ...macdBarSeries(item, []), ...VALUE_ROWS, data: rows as never }
}

export function typedLineSeries(item: PaneSeries, rows: Float64Array): LineSeriesOption {
  return { ...lineSeries(item, []), ...VALUE_ROWS, data: rows as never }
}
