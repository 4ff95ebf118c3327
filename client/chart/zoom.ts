// The inside zoom window (mouse wheel and dragging) in percent of the series.
import type { ChartHandle, ZoomWindow } from './chart-handle'
import { readOption } from './chart-handle'

// The start that shows the last n of `count` bars; an empty series starts at 0.
function startShowingLast(count: number, n: number): number {
  return count === 0 ? 0 : Math.max(((count - n) / count) * 100, 0)
}

export function calculateNewStart(bars: readonly unknown[], n: number): number {
  return startShowingLast(bars.length, n)
}

export interface Span {
  start: number
  end: number
}

// "缩小": five points more of the past.
export function zoomOutSpan(span: Span): Span {
  return { start: Math.max(span.start - 5, 0), end: span.end }
}

// "放大": five points less, never narrower than five points.
export function zoomInSpan(span: Span): Span {
  return { start: Math.min(span.start + 5, span.end - 5), end: span.end }
}

// "恢复": the last 32 bars.
export function restoredSpan(barCount: number): Span {
  return { start: startShowingLast(barCount, 32), end: 100 }
}

// After a step the window keeps its width in whole bars of the new series (half up) and its end.
export function keptWindowStart(span: Span, barCount: number): number {
  return startShowingLast(barCount, Math.round(((span.end - span.start) / 100) * barCount))
}

// Applies `change` to every inside window of the current description, merged back.
export function changeInsideZoom(chart: ChartHandle, change: (span: Span) => Span): void {
  const windows = readOption(chart).dataZoom ?? []
  const dataZoom: ZoomWindow[] = windows.map((w) => {
    if (w.type !== 'inside') return w
    return { ...w, ...change({ start: w.start ?? 0, end: w.end ?? 100 }) }
  })
  chart.setOption({ dataZoom })
}

export function justZoom(chart: ChartHandle, start: number): void {
  changeInsideZoom(chart, (span) => ({ start, end: span.end }))
}

// "区间缩放": the window over the bars from `a` to `b` (either order, clamped to the series), in the
// percent of the category axis, whose ends are the first and the last bar.
export function rangeSpan(a: number, b: number, barCount: number): Span {
  if (barCount < 2) return { start: 0, end: 100 }
  const at = (i: number): number => (Math.min(Math.max(Math.round(i), 0), barCount - 1) / (barCount - 1)) * 100
  return { start: Math.min(at(a), at(b)), end: Math.max(at(a), at(b)) }
}
