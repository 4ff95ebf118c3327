// The tool row over the chart, right-aligned 90% down: range zoom, zoom out, restore the last 32 bars,
// zoom in. Page buttons rather than ECharts' toolbox, which ECharts would redraw on every step.
import type { ChartHandle } from './chart-handle'
import { readOption } from './chart-handle'
import type { Span } from './zoom'
import { changeInsideZoom, rangeSpan, restoredSpan, zoomInSpan, zoomOutSpan } from './zoom'

export interface ChartTool {
  title: string
  // An SVG path, drawn to fit the box `viewBox` (the path's own extent).
  icon: string
  viewBox: string
  // Absent on the range tool, which the user drags on the chart instead.
  act?: (chart: ChartHandle) => void
}

const CIRCLE = 'M2,12 A10,10 0 1,1 22,12 A10,10 0 1,1 2,12 Z'

// One category per candlestick on the price pane. (The candle series' data cannot tell: after a step it
// is a typed array of five numbers per candle.)
function candleCount(chart: ChartHandle): number {
  return readOption(chart).xAxis?.[0]?.data?.length ?? 0
}

const acting = (change: (span: Span, chart: ChartHandle) => Span) => (chart: ChartHandle) => changeInsideZoom(chart, (span) => change(span, chart))

export const RANGE_TOOL: ChartTool = { title: '区间缩放', icon: 'M0,13.5h26.9 M13.5,26.9V0 M32.1,13.5H58V58H13.5 V32.1', viewBox: '0 0 58 58' }

// After the range tool comes the slot of its undo button, which is drawn without an icon.
export const ZOOM_TOOLS: readonly ChartTool[] = [
  { title: '缩小', icon: `${CIRCLE} M7,12 L17,12`, viewBox: '2 2 20 20', act: acting(zoomOutSpan) },
  {
    title: '恢复',
    icon: 'M4,12 A8,8 0 0,1 18.5,7.5 M19,2 L19,8 L13,8 M20,12 A8,8 0 0,1 5.5,16.5 M5,22 L5,16 L11,16',
    viewBox: '2 2 20 20',
    act: acting((_, c) => restoredSpan(candleCount(c))),
  },
  { title: '放大', icon: `${CIRCLE} M7,12 L17,12 M12,7 L12,17`, viewBox: '2 2 20 20', act: acting(zoomInSpan) },
]

// "区间缩放" let go over the bars from `a` to `b`: the window shows just them.
export function zoomToBars(chart: ChartHandle, a: number, b: number): void {
  const count = candleCount(chart)
  changeInsideZoom(chart, () => rangeSpan(a, b, count))
}
