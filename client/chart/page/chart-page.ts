// What the chart updates read from and write to a chart page (training, review, battle, race pages).
import type { Bar } from '../bar'
import type { ChartHandle } from '../chart-handle'
import type { IndicatorButton, IndicatorValues } from '../indicator-buttons'
import type { ChartMark } from '../option/marks'
import type { ChartStepper } from '../option/step-patch'
import type { Period } from '../period-view'
import type { PriceHeader } from '../price-header'

export interface SetOptionOptions {
  notMerge?: boolean
  // Components whose entries absent from the new description are removed (matched by id).
  replaceMerge?: string[]
}

// A chart that also takes ECharts' option record when applying a description.
export interface PageChart extends ChartHandle {
  setOption(option: object, options?: boolean | SetOptionOptions): void
}

export interface ChartPage extends PriceHeader {
  chart: PageChart | null
  chartData: Bar[]
  // The start bar followed by the bars of the run; its first bar carries the start mark.
  TtrainingData: readonly Bar[]
  buySellPoints: readonly ChartMark[]
  opponentBuySellPoints?: readonly ChartMark[]
  periodMode: Period
  indicatorButtons: IndicatorButton[]
  indicatorValues: IndicatorValues
  // The lines and series data kept between steps (see option/step-patch.ts).
  stepper: ChartStepper | null
  updateNetAndRate?(): void
  zbMethod?(): void
  beforeSwitchPeriod?(period: Period): void
}
