// The chart operations every chart page shares: value lines, the start pin and marks of a period
// switch, the period toggles, the redraw after the settings page, the indicator menus.
import { navigateTo } from '../../app/navigation'
import { storage } from '../../app/storage'
import { showActionSheet } from '../../app/ui'
import type { Bar } from '../bar'
import { DATE, HIGH } from '../bar'
import { indicatorChoices, indicatorValuesOf, paneOfIndicator, readLatestValues, upIndicButtons } from '../indicator-buttons'
import type { ChartMark } from '../option/marks'
import { switchStartMark } from '../option/marks'
import type { Period } from '../period-view'
import { getSettings } from '../settings'
import type { ChartPage } from './chart-page'
import { updatePaneIndicator } from './pane-indicator'
import { switchPeriod as drawPeriod } from './period-switch'
import { upChart, type UpChartOptions } from './up-chart'

export const SETTINGS_URL = '/pages/m/settings/settings?from=training'

export interface ChartPageBase {
  upIndicValues(): void
  // The buttons and value lines from the settings and the latest values.
  zbMethod(): void
  buildStartPoint(): ChartMark | null
  collectPointsForSwitch(): ChartMark[]
  switchPeriod(period: Period): void
  // The page's own redraw after a trade or a step: the stepping update in the daily view, the
  // period drawing (with the new marks) in the weekly and monthly views.
  updateChartData(bars: readonly Bar[]): void
  refreshIndicators(): void
  showIndicOptions(id: string): Promise<void>
  openSettings(): void
}

// Battle pages step with the incremental indicators and both players' marks (stepOptions).
export function createChartPageBase(page: ChartPage, stepOptions: UpChartOptions = {}): ChartPageBase {
  let fromSettings = false
  // The values of the bar the chart shows: those of the description last built, which is this
  // page's own only once it has a chart (until then they may be another page's).
  const shownValues = () => readLatestValues(page.chart === null ? null : storage.get('latestValues'))

  const base: ChartPageBase = {
    upIndicValues() {
      page.indicatorValues = { ...page.indicatorValues, ...indicatorValuesOf(getSettings(), shownValues()) }
    },
    zbMethod() {
      Object.assign(page, upIndicButtons(getSettings(), shownValues()))
    },
    buildStartPoint() {
      const start = page.TtrainingData[0]
      return start === undefined ? null : switchStartMark(start[DATE], start[HIGH])
    },
    collectPointsForSwitch() {
      const start = base.buildStartPoint()
      return [...(start === null ? [] : [start]), ...(page.opponentBuySellPoints ?? []), ...page.buySellPoints]
    },
    switchPeriod(period) {
      if (page.chart === null) return
      page.periodMode = period
      try {
        page.beforeSwitchPeriod?.(period)
        drawPeriod(page.chart, period, base.collectPointsForSwitch())
        // The value lines follow the bars now drawn: weekly or monthly figures in those views.
        page.zbMethod?.()
      } catch (error) {
        console.error('周期切换失败', error)
      }
    },
    updateChartData(bars) {
      if (page.chart === null) return
      if (page.periodMode === 'day') {
        upChart(bars, page.chart, page, stepOptions)
        return
      }
      base.switchPeriod(page.periodMode)
      page.updateNetAndRate?.()
    },
    refreshIndicators() {
      if (page.chart === null || page.chartData.length === 0) return
      if (fromSettings) {
        fromSettings = false
        try {
          base.switchPeriod(page.periodMode)
          page.updateNetAndRate?.()
        } catch (error) {
          console.error('指标重建失败', error)
        }
        return
      }
      try {
        base.updateChartData(page.chartData)
        page.zbMethod?.()
      } catch (error) {
        console.error('指标刷新失败', error)
      }
    },
    async showIndicOptions(id) {
      const choices = indicatorChoices(id)
      const position = paneOfIndicator(getSettings(), id)
      if (choices.length === 0 || position === null) return
      const picked = await showActionSheet(choices)
      if (picked === null) return
      updatePaneIndicator(page, choices[picked].toLowerCase(), position, base.upIndicValues)
    },
    openSettings() {
      fromSettings = true
      navigateTo(SETTINGS_URL)
    },
  }
  return base
}
