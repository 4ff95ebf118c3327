// The course of a run: a step reveals the next bar, the last bar ends the run (closing sale, result
// record, summary on top), a restart replays the same window, the exit leaves without a record.
import { resultsHooks } from '../../app/app'
import { navigateBack, navigateTo } from '../../app/navigation'
import { storage } from '../../app/storage'
import { showModal } from '../../app/ui'
import type { Bar } from '../../chart/bar'
import { flushChartStorage, storeDisplayedBars } from '../../chart/draw-chart'
import { drawWhenReady } from '../../chart/page/f-draw'
import { initialCapital, startNewBar } from '../../common/account'
import { CResults } from '../../common/results'
import { closingSale, type TradeContext } from './run-trades'
import { closeBeforeStart, hasRun, isTrading, restartRun, runWindowOf, type TrainingPage } from './training-page'

export const SUMMARY_ROUTE = '/pages/summary/summary'
export const DAILY_ONLY_TEXT = '请先切回日K再继续训练'
export const CACHE_INVALID_TEXT = '缓存数据无效，请重新加载'

export interface FlowContext extends TradeContext {
  // The stepping redraw of the page (daily bars; see ChartPageBase.updateChartData).
  updateChartData(bars: readonly Bar[]): void
  revalue(): void
}

// A step is refused outside the daily view on both layouts: the chart would fall back to daily bars
// while the period toggles still showed weeks or months.
export function nextDay(context: FlowContext): void {
  const { page } = context
  if (page.periodMode !== 'day') {
    context.toast(DAILY_ONLY_TEXT)
    return
  }
  if (!isTrading(page) || !page.canNext) return
  if (page.trainingData.length === 0) {
    showEnd(context)
    return
  }
  const last = page.trainingData.length === 1
  page.currentIndex += 1
  page.remainingDays -= 1
  page.chartData.push(page.trainingData.shift() as Bar)
  startNewBar(page.account)
  if (page.chart !== null) context.updateChartData(page.chartData)
  context.revalue()
  if (last) showEnd(context)
}

export function summaryUrl(page: Pick<TrainingPage, 'fromActivity' | 'activityId' | 'activityType'>): string {
  if (!page.fromActivity) return SUMMARY_ROUTE
  const query = `fromActivity=true&activityId=${encodeURIComponent(page.activityId)}&activityType=${encodeURIComponent(page.activityType)}`
  return `${SUMMARY_ROUTE}?${query}`
}

export function showEnd(context: FlowContext): void {
  const { page } = context
  if (page.isProcessing) return
  page.isProcessing = true
  closingSale(context)
  page.canNext = false
  const { account } = page
  CResults(
    {
      ...runWindowOf(page),
      totalReturnRate: account.totalReturnRate,
      netAssetValue: account.netAssetValue,
      totalInvestment: account.totalInvestment,
      transactions: account.transactions,
      previousClose: closeBeforeStart(page),
    },
    resultsHooks,
  )
  flushChartStorage()
  navigateTo(summaryUrl(page))
}

export function resetT(context: FlowContext): void {
  const { page } = context
  if (!hasRun(page)) {
    context.toast(CACHE_INVALID_TEXT)
    return
  }
  storeDisplayedBars(page.selectedData)
  const series: unknown = storage.get('selectedData')
  if (!Array.isArray(series) || series.length === 0) {
    context.toast(CACHE_INVALID_TEXT)
    return
  }
  restartRun(page, series as Bar[], initialCapital(storage.get('settings')))
  drawWhenReady(page)
}

export async function exitRun(): Promise<void> {
  const { confirm } = await showModal({ title: '提示', content: '中途退出训练，将不保存训练记录', cancelText: '继续训练', confirmText: '结束训练' })
  if (confirm) navigateBack(1)
}
