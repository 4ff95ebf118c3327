// The stepping update: after a bar is revealed or a trade adds a mark, the chart shows the daily bars
// given, with the start and trade marks, the header follows the newest bar and the zoom window keeps
// its width in bars. Only series data, marks and the zoom window travel to the chart (merge mode); the
// lines are kept between steps, so a step costs about the same at 100 bars as at 5,000.
import type { Bar } from '../bar'
import { DATE, HIGH } from '../bar'
import { storeDailyBars, storeDisplayedBars, storeLatestValues } from '../draw-chart'
import type { ChartMark } from '../option/marks'
import { steppingStartMark } from '../option/marks'
import { stepperFor } from '../option/step-patch'
import { initHeader } from '../price-header'
import { getSettings } from '../settings'
import { keptWindowStart } from '../zoom'
import { insideZoomSpan } from '../zoom-span'
import type { ChartPage, PageChart } from './chart-page'

export interface UpChartOptions {
  // The bar-by-bar indicator states (battle and race pages); otherwise the whole-series lines.
  enableFastRender?: boolean
  // Marks to draw instead of the page's own.
  buySellPoints?: readonly ChartMark[]
  // Also draw the opponent's marks, before the own ones.
  useAllBuySellPoints?: boolean
}

// The stepping start circle, then the opponent's marks (when asked for), then the own marks; null
// without a run window, when the chart keeps the marks it has.
export function steppingMarks(page: Pick<ChartPage, 'TtrainingData' | 'buySellPoints' | 'opponentBuySellPoints'>, options: UpChartOptions = {}): ChartMark[] | null {
  const start = page.TtrainingData[0]
  if (start === undefined) return null
  const own = options.buySellPoints ?? page.buySellPoints
  const opponent = options.useAllBuySellPoints && page.opponentBuySellPoints?.length ? page.opponentBuySellPoints : []
  return [steppingStartMark(start[DATE], start[HIGH]), ...opponent, ...own]
}

export function upChart(bars: readonly Bar[], chart: PageChart, page: ChartPage, options: UpChartOptions = {}): void {
  const settings = getSettings()
  const previous = page.stepper
  const stepper = stepperFor(previous, settings, bars, options.enableFastRender ?? false)
  page.stepper = stepper
  storeDisplayedBars(bars, { defer: true })
  storeDailyBars(bars, { defer: true })
  if (bars.length > 0) storeLatestValues(stepper.latestValues())

  const enough = bars.length >= 2
  const span = enough ? insideZoomSpan(chart) : null
  const zoom = span === null ? undefined : { start: keptWindowStart(span, bars.length), end: span.end }
  const patch = stepper.patch({ marks: steppingMarks(page, options) ?? undefined, zoom })
  // A new stepper may follow other settings: series it does not list leave the chart.
  chart.setOption(patch, stepper === previous ? undefined : { replaceMerge: ['series'] })
  page.updateNetAndRate?.()
  if (!enough) return
  initHeader(page, bars)
  page.zbMethod?.()
}
