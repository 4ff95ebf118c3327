// Rendering settings tried on the stepping chart, applied on top of the chart the training pages draw,
// so one page can measure them side by side. "base" is the chart as shipped.
import type { EChartsOption, SeriesOption } from 'echarts'
import { init } from 'echarts/core'
import type { ChartInstance } from '../chart/echarts-setup'
import { createChart } from '../chart/echarts-setup'

export const LEVERS = ['base', 'large', 'dirty', 'silent', 'hover', 'progressive', 'zlevel'] as const
export type Lever = (typeof LEVERS)[number]

export function chartFor(lever: Lever, element: HTMLElement): ChartInstance {
  if (lever === 'dirty') return init(element, null, { renderer: 'canvas', useDirtyRect: true }) as ChartInstance
  return createChart(element)
}

type Typed = SeriesOption & { id: string; type: string }

const seriesOf = (chart: ChartInstance): Typed[] => ((chart.getOption() as EChartsOption).series ?? []) as Typed[]

// Applied once after the first draw; merge mode keeps it through every stepping patch.
export function applyLever(lever: Lever, chart: ChartInstance): void {
  const series = seriesOf(chart)
  const each = (pick: (s: Typed) => boolean, extra: object) => ({ series: series.filter(pick).map((s) => ({ id: s.id, ...extra })) })
  if (lever === 'large') chart.setOption(each((s) => s.type === 'candlestick' || s.type === 'bar', { large: true, largeThreshold: 1 }))
  // Items nobody points at: the axis tooltip follows the pointer, not the items.
  if (lever === 'silent') chart.setOption(each(() => true, { silent: true }))
  if (lever === 'hover') chart.setOption({ hoverLayerThreshold: 0 } as EChartsOption)
  if (lever === 'progressive') chart.setOption(each(() => true, { progressive: 0 }))
  // Series on a canvas of their own, axes and grid lines on the one below.
  if (lever === 'zlevel') chart.setOption(each(() => true, { zlevel: 1 }))
}
