// What ECharts would still step with the candle pane on a layer of its own: the two lower panes (the
// default volume and MACD), the same stepping update minus the candles and MA lines, the top pane
// left empty and without axes under the layer.
import type { SeriesOption, XAXisComponentOption, YAXisComponentOption } from 'echarts'
import type { Bar } from '../../chart/bar'
import type { ChartInstance } from '../../chart/echarts-setup'
import { buildChartOption } from '../../chart/option/build-chart-option'
import { CANDLE_ID } from '../../chart/option/series-options'
import { createChartStepper } from '../../chart/option/step-patch'
import type { TrainingSettings } from '../../chart/settings'
import { defaultSettings } from '../../chart/settings'
import { keptWindowStart } from '../../chart/zoom'
import { insideZoomSpan } from '../../chart/zoom-span'

const withoutCandles = (series: unknown): SeriesOption[] => (series as SeriesOption[]).filter((s) => s.id !== CANDLE_ID)

const lowerOnly = (): TrainingSettings => ({ ...defaultSettings(), series: defaultSettings().series.filter((s) => s.position !== 0) })

export function stepLowerPanes(chart: ChartInstance, history: Bar[], start: number): (bars: Bar[]) => void {
  const settings = lowerOnly()
  const option = buildChartOption(history, settings, { zoom: { start, end: 100 } })
  option.series = withoutCandles(option.series)
  const hide = <T extends XAXisComponentOption | YAXisComponentOption>(axes: unknown): T[] =>
    (axes as T[]).map((axis, i) => (i === 0 ? ({ ...axis, show: false } as T) : axis))
  option.xAxis = hide<XAXisComponentOption>(option.xAxis)
  option.yAxis = hide<YAXisComponentOption>(option.yAxis)
  chart.setOption(option, true)
  const stepper = createChartStepper(settings, false)
  stepper.sync(history)
  return (bars) => {
    stepper.sync(bars)
    const span = insideZoomSpan(chart)
    const patch = stepper.patch(span === null ? {} : { zoom: { start: keptWindowStart(span, bars.length), end: span.end } })
    patch.series = withoutCandles(patch.series)
    chart.setOption(patch)
  }
}
