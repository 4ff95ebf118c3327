// Rendering settings tried on the stepping chart, applied on top of the chart the training pages draw,
// so one page can measure them side by side. "base" is the chart as shipped.
import type { EChartsOption, SeriesOption } from 'echarts'
import { init } from 'echarts/core'
import type { ChartInstance } from '../chart/echarts-setup'
import { createChart } from '../chart/echarts-setup'

export const LEVERS = ['base', 'large', 'dirty', 'silent', 'hover', 'progressive', 'one-layer', 'combo', 'idle'] as const
export type Lever = (typeof LEVERS)[number]

export function chartFor(lever: Lever, element: HTMLElement): ChartInstance {
  if (lever === 'dirty') return init(element, null, { renderer: 'canvas', useDirtyRect: true }) as ChartInstance
  return createChart(element)
}

type Typed = SeriesOption & { id: string; type: string }

const seriesOf = (chart: ChartInstance): Typed[] => ((chart.getOption() as EChartsOption).series ?? []) as Typed[]

// Applied once after the first draw; merge mode keeps it through every stepping patch. "combo": silent,
// hover and progressive together; "idle": no update at all, the frame alone.
export function applyLever(lever: Lever, chart: ChartInstance): void {
  if (lever === 'combo') return (['silent', 'hover', 'progressive'] as const).forEach((one) => applyLever(one, chart))
  const series = seriesOf(chart)
  const each = (pick: (s: Typed) => boolean, extra: object) => ({ series: series.filter(pick).map((s) => ({ id: s.id, ...extra })) })
  if (lever === 'large') chart.setOption(each((s) => s.type === 'candlestick' || s.type === 'bar', { large: true, largeThreshold: 1 }))
  // Items nobody points at: the axis tooltip follows the pointer, not the items.
  if (lever === 'silent') chart.setOption(each(() => true, { silent: true }))
  if (lever === 'hover') chart.setOption({ hoverLayerThreshold: 0 } as EChartsOption)
  if (lever === 'progressive') chart.setOption(each(() => true, { progressive: 0 }))
  if (lever === 'one-layer') oneLayer(chart)
}

// Everything on one canvas, as before the series got a layer of their own. Every stepping patch names
// the series' layer again, so each option is brought down on its way in.
function oneLayer(chart: ChartInstance): void {
  const apply = chart.setOption.bind(chart) as (option: EChartsOption, ...rest: unknown[]) => void
  const flat = (s: Typed): Typed => {
    const marks = s.type === 'candlestick' && s.markPoint ? { markPoint: { ...s.markPoint, zlevel: 0 } } : {}
    return { ...s, zlevel: 0, ...marks } as Typed
  }
  const down = (option: EChartsOption): EChartsOption => {
    const series = option.series === undefined ? {} : { series: ([] as Typed[]).concat(option.series as Typed[]).map(flat) }
    const pointer = option.axisPointer === undefined ? {} : { axisPointer: { ...option.axisPointer, zlevel: 0 } }
    return { ...option, ...series, ...pointer } as EChartsOption
  }
  chart.setOption = ((option: EChartsOption, ...rest: unknown[]) => apply(down(option), ...rest)) as typeof chart.setOption
  chart.setOption({ series: seriesOf(chart), axisPointer: {} })
}
