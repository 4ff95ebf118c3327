// The inside zoom window as the chart holds it now (moved by the wheel, dragging or the tool buttons).
// Reading the whole description back clones every series, which costs more than a step at thousands
// of bars; ECharts' own model holds the same two numbers, so they are read there when it is reachable.
import type { ChartHandle } from './chart-handle'
import { readOption } from './chart-handle'
import type { Span } from './zoom'

interface ZoomModelLike {
  subType?: string
  option?: { start?: number; end?: number }
}

interface ModelLike {
  getComponent(mainType: string, index?: number): ZoomModelLike | undefined
}

const FULL: Span = { start: 0, end: 100 }

function fromModel(chart: ChartHandle): Span | null | undefined {
  const getModel = (chart as { getModel?: () => ModelLike | undefined }).getModel
  const model = typeof getModel === 'function' ? getModel.call(chart) : undefined
  if (model === undefined || typeof model.getComponent !== 'function') return undefined
  for (let i = 0; ; i++) {
    const zoom = model.getComponent('dataZoom', i)
    if (zoom === undefined || zoom === null) return null
    if (zoom.subType === 'inside') return { start: zoom.option?.start ?? 0, end: zoom.option?.end ?? 100 }
  }
}

// Null when the chart has no inside zoom window.
export function insideZoomSpan(chart: ChartHandle): Span | null {
  const read = fromModel(chart)
  if (read !== undefined) return read
  const inside = (readOption(chart).dataZoom ?? []).find((w) => w.type === 'inside')
  return inside === undefined ? null : { start: inside.start ?? FULL.start, end: inside.end ?? FULL.end }
}
