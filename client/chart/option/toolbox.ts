// The tool button row: range zoom, zoom out, restore the last 32 bars, zoom in.
import type { ToolboxComponentOption } from 'echarts'
import type { ChartHandle } from '../chart-handle'
import { readOption } from '../chart-handle'
import type { Span } from '../zoom'
import { changeInsideZoom, restoredSpan, zoomInSpan, zoomOutSpan } from '../zoom'

const CIRCLE = 'M2,12 A10,10 0 1,1 22,12 A10,10 0 1,1 2,12 Z'
const ICON_MINUS = `path://${CIRCLE} M7,12 L17,12`
const ICON_PLUS = `path://${CIRCLE} M7,12 L17,12 M12,7 L12,17`
const ICON_RESTORE = 'path://M4,12 A8,8 0 0,1 18.5,7.5 M19,2 L19,8 L13,8 M20,12 A8,8 0 0,1 5.5,16.5 M5,22 L5,16 L11,16'
// The range tool's undo button is drawn without an icon. An empty path would have no size and put the
// whole button row at NaN, that is, in the top-left corner.
const NO_ICON = 'none'

function candleCount(chart: ChartHandle): number {
  const candles = readOption(chart).series?.find((s) => s.type === 'candlestick')
  return candles?.data?.length ?? 0
}

// The buttons act on the chart when clicked; without a chart they do nothing.
export function toolbox(chart: ChartHandle | null): ToolboxComponentOption {
  const act = (change: (span: Span, chart: ChartHandle) => Span) => () => {
    if (chart !== null) changeInsideZoom(chart, (span) => change(span, chart))
  }
  return {
    top: '90%',
    right: 4,
    itemSize: 20,
    feature: {
      dataZoom: { yAxisIndex: 'none', title: { zoom: '区间缩放' }, icon: { back: NO_ICON } },
      myZoomOut: { show: true, title: '缩小', icon: ICON_MINUS, onclick: act(zoomOutSpan) },
      myRestore: { show: true, title: '恢复', icon: ICON_RESTORE, onclick: act((_, c) => restoredSpan(candleCount(c))) },
      myZoomIn: { show: true, title: '放大', icon: ICON_PLUS, onclick: act(zoomInSpan) },
    },
  }
}
