// Loading a training window: fetch the stock's bars, split them into the history and the bars to
// reveal, and have the page's chart host draw the history.
import { nextTick } from 'vue'
import { navigateBack } from '../../app/navigation'
import { request } from '../../app/request'
import { W_restart } from '../../app/session'
import { storage } from '../../app/storage'
import { hideLoading, showModal, showToast } from '../../app/ui'
import type { Bar } from '../bar'
import { setOption } from '../draw-chart'
import type { ChartInstance } from '../echarts-setup'
import { parseJSON } from '../parse-json'
import { initHeader } from '../price-header'
import type { TrainingWindow } from '../training-window'
import { splitTrainingWindow } from '../training-window'
import type { ChartPage } from './chart-page'

export const MIN_BARS = 20
export const CHART_TIMEOUT_MS = 6000

export type ChartReady = (chart: ChartInstance, width: number, height: number, pixelRatio: number) => ChartInstance

export interface ChartHost {
  init(callback: ChartReady): void
}

export interface DrawPage extends ChartPage, Omit<TrainingWindow, 'TtrainingData'> {
  currentIndex: number
  // The page's chart host; null once the page is gone.
  chartHost(): ChartHost | null
  // Set when the page unloads, so that a late answer draws nothing.
  unloaded?: boolean
}

export interface DrawRequest {
  stockCode: string
  newstartDate: string
  startDate: string
  endDate: string
  that: DrawPage
  // Replaces the low-data dialog (the race battle page settles the round instead).
  onLowData?: (bars: Bar[]) => void
}

const emptyBody = (body: unknown): boolean => body === null || body === undefined || body === '' || body === false

async function lowDataDialog(): Promise<void> {
  const { confirm } = await showModal({ title: '提示', content: '本次训练数据较少，返回重新开始', cancelText: '继续训练', confirmText: '返回重始' })
  if (confirm) navigateBack(1)
}

// Creates the chart through the page's host and draws the history; a host that never answers ends
// in the time-out toast.
export function drawWhenReady(page: DrawPage): void {
  const timer = setTimeout(() => {
    if (page.unloaded) return
    hideLoading()
    showToast({ title: '图表初始化超时' })
  }, CHART_TIMEOUT_MS)
  page.chartHost()?.init((chart) => {
    clearTimeout(timer)
    page.chart = chart
    page.stepper = null
    setOption(chart, page.chartData)
    initHeader(page, page.chartData)
    // The value lines show the bar just drawn (a restart draws its start bar again).
    page.zbMethod?.()
    hideLoading()
    return chart
  })
}

export async function fDraw({ stockCode, newstartDate, startDate, endDate, that, onLowData }: DrawRequest): Promise<void> {
  let body: unknown = null
  try {
    body = await request({ url: 'stock.php', data: { code: stockCode, start_date: newstartDate, end_date: endDate } })
  } catch (error) {
    console.error('行情数据请求失败', error)
  }
  if (that.unloaded) return
  if (emptyBody(body)) {
    hideLoading()
    void W_restart()
    return
  }
  const bars = parseJSON(body)
  if (bars.length < MIN_BARS) {
    hideLoading()
    if (onLowData) onLowData(bars)
    else void lowDataDialog()
    return
  }
  const split = splitTrainingWindow(bars, startDate, endDate, that.currentIndex)
  storage.set('selectedData', bars)
  Object.assign(that, split)
  await nextTick()
  if (that.unloaded || that.chartData.length === 0) return
  drawWhenReady(that)
}
