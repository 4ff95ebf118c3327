// The page record the stepping update works on, as a training page holds it right after opening:
// the history drawn, the start bar and a buy mark on it.
import type { Bar } from '../chart/bar'
import type { ChartInstance } from '../chart/echarts-setup'
import { buyMark } from '../chart/option/marks'
import type { ChartPage } from '../chart/page/chart-page'
import { emptyHeader } from '../chart/price-header'

export function newPage(chart: ChartInstance, history: Bar[], start: Bar): ChartPage {
  return {
    chart,
    chartData: history,
    TtrainingData: [start],
    buySellPoints: [buyMark(start[0], start[3], 0.5)],
    periodMode: 'day',
    indicatorButtons: [],
    indicatorValues: {},
    stepper: null,
    ...emptyHeader(),
  }
}
