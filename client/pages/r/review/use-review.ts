// The review page's state and actions: the stored run, its bars drawn at once with every mark, the
// battle opponent when there is one, the way back into training and on to the report.
import { shallowReactive } from 'vue'
import { navigateBack, navigateTo, onLoad, onShow, onUnload, redirectTo } from '../../../app/navigation'
import { request, requestPostJSON } from '../../../app/request'
import { storage } from '../../../app/storage'
import { showToast } from '../../../app/ui'
import { isLoggedIn } from '../../../app/user'
import type { Bar } from '../../../chart/bar'
import { setOption } from '../../../chart/draw-chart'
import type { ChartInstance } from '../../../chart/echarts-setup'
import type { ChartMark } from '../../../chart/option/marks'
import { createChartPageBase } from '../../../chart/page/chart-page-base'
import type { ChartPage } from '../../../chart/page/chart-page'
import type { ChartHost } from '../../../chart/page/f-draw'
import { parseJSON } from '../../../chart/parse-json'
import { emptyHeader } from '../../../chart/price-header'
import { getSettings } from '../../../chart/settings'
import { splitTrainingWindow } from '../../../chart/training-window'
import { goalsOf } from '../../../common/goals'
import { toNumber } from '../../../common/numbers'
import type { GoalRecord, ResultRecord, Transaction } from '../../../common/record-types'
import { playerBadges, tradeArrows } from '../../../common/review/review-marks'
import {
  cleanTransactions,
  comparisonRows,
  NO_SERIES_FIGURES,
  opponentRecord,
  reviewPrompt,
  seriesFigures,
  targetStatus,
  type ComparisonRow,
  type SeriesFigures,
  type TargetStatus,
} from '../../../common/review/review-record'
import { reportPageUrl } from '../../../common/report-page'
import { checkReport } from '../../summary/summary-calls'
import { chartPageUrl } from '../../train/train-start'

export interface ReviewPage extends ChartPage {
  record: Partial<ResultRecord>
  isBattle: boolean
  totalReturnRate: number
  selectedTargets: GoalRecord[]
  targetStatus: TargetStatus
  transactions: Transaction[]
  tradeCount: number
  pktransactions: Transaction[]
  comparison: ComparisonRow[]
  figures: SeriesFigures
  reportUrl: string
  goalsOpen: boolean
}

function createReviewPage(): ReviewPage {
  return shallowReactive<ReviewPage>({
    record: {},
    isBattle: false,
    totalReturnRate: 0,
    selectedTargets: [],
    targetStatus: '无目标',
    transactions: [],
    tradeCount: 0,
    pktransactions: [],
    comparison: [],
    figures: NO_SERIES_FIGURES,
    reportUrl: '',
    goalsOpen: false,
    chart: null,
    chartData: [] as Bar[],
    TtrainingData: [] as Bar[],
    buySellPoints: [],
    opponentBuySellPoints: [],
    periodMode: 'day',
    indicatorButtons: [],
    indicatorValues: {},
    stepper: null,
    ...emptyHeader(),
  })
}

const readRecord = (): Partial<ResultRecord> | null => {
  const stored: unknown = storage.get('selectedResult')
  return stored !== null && typeof stored === 'object' && !Array.isArray(stored) ? (stored as Partial<ResultRecord>) : null
}

// The review itself is always portrait: a stored landscape choice is set aside while it lives.
function holdPortrait(): () => void {
  const settings = getSettings()
  if (settings.mode !== '横屏') return () => {}
  storage.set('settings', { ...settings, mode: '竖屏' })
  return () => storage.set('settings', { ...getSettings(), mode: '横屏' })
}

export function useReview(chartHost: () => ChartHost | null) {
  const page = createReviewPage()
  const base = createChartPageBase(page)
  let restoreMode = (): void => {}
  let unloaded = false
  page.zbMethod = base.zbMethod
  // Marks follow the transactions, whatever bars are drawn (a period switch redraws them all).
  page.beforeSwitchPeriod = () => {
    buildMarks()
  }

  function buildMarks(): ChartMark[] {
    if (page.isBattle) {
      page.buySellPoints = playerBadges(page.chartData, page.transactions, '我')
      page.opponentBuySellPoints = playerBadges(page.chartData, page.pktransactions, '他')
    } else {
      page.buySellPoints = tradeArrows(page.chartData, page.transactions)
      page.opponentBuySellPoints = []
    }
    return base.collectPointsForSwitch()
  }

  // A period switch rebuilds the marks first (beforeSwitchPeriod) and moves them onto its bars.
  const redraw = (): void => base.switchPeriod(page.periodMode)

  function draw(chart: ChartInstance): ChartInstance {
    page.chart = chart
    setOption(chart, page.chartData)
    chart.setOption({ series: [{ markPoint: { data: buildMarks() } }] })
    base.zbMethod()
    return chart
  }

  function takeRecord(record: Partial<ResultRecord>): void {
    const goals = goalsOf(record)
    const transactions = cleanTransactions(record.transactions)
    Object.assign(page, {
      record,
      isBattle: Boolean(record.pkid),
      totalReturnRate: toNumber(record.totalReturnRate),
      selectedTargets: goals,
      targetStatus: targetStatus(goals, record),
      transactions,
      tradeCount: transactions.length,
    })
  }

  async function loadOpponent(): Promise<void> {
    const user: unknown = storage.get('userInfo')
    try {
      const answer = await requestPostJSON({
        url: 'news/get_battles_detail.php',
        data: { pkid: page.record.pkid, openid: isLoggedIn(user) ? user.openid : '' },
      })
      const opponent = opponentRecord(answer)
      if (opponent === null || unloaded) return
      page.pktransactions = cleanTransactions(opponent.transactions)
      page.comparison = comparisonRows(page.record, opponent)
      redraw()
    } catch (error) {
      // Without the opponent the own side stands alone.
      console.error('对手记录获取失败', error)
    }
  }

  async function loadBars(): Promise<void> {
    const { stockCode, newstartDate, startDate, endDate } = page.record
    let bars: Bar[] = []
    try {
      bars = parseJSON(await request({ url: 'stock.php', data: { code: stockCode, start_date: newstartDate, end_date: endDate } }))
    } catch (error) {
      console.error('行情数据请求失败', error)
    }
    if (unloaded) return
    if (bars.length === 0) {
      showToast({ title: '获取数据失败', duration: 2000 })
      return
    }
    const split = splitTrainingWindow(bars, String(startDate ?? ''), String(endDate ?? ''))
    page.chartData = bars
    page.TtrainingData = split.TtrainingData
    page.figures = seriesFigures(bars)
    chartHost()?.init(draw)
  }

  onLoad(() => {
    const record = readRecord()
    if (record === null) {
      showToast({ title: '请选择一条记录', duration: 2000 })
      navigateBack(1)
      return
    }
    takeRecord(record)
    if (page.isBattle) void loadOpponent()
    restoreMode = holdPortrait()
    void loadBars()
  })

  // Back from the settings or a report: the whole window again in the view shown, with every mark
  // (the stepping refresh of the training pages would drop the opponent's marks and the pin).
  onShow(redraw)

  onUnload(() => {
    unloaded = true
    restoreMode()
  })

  function trainAgain(goals: GoalRecord[]): void {
    page.goalsOpen = false
    storage.set('selectedTargets', goals)
    const { stockCode, stockName, startDate, endDate } = page.record
    const choice = { stockCode: String(stockCode ?? ''), stockName: String(stockName ?? ''), startDate: String(startDate ?? ''), endDate: String(endDate ?? '') }
    redirectTo(chartPageUrl(choice, getSettings().mode))
  }

  function cancelGoals(): void {
    page.goalsOpen = false
    redraw()
  }

  async function openReport(): Promise<void> {
    const sessionId = String(page.record.session_id ?? '')
    if (!page.reportUrl) {
      try {
        page.reportUrl = (await checkReport(sessionId)) ?? ''
      } catch (error) {
        console.error('报告查询失败', error)
      }
    }
    navigateTo(reportPageUrl(sessionId, reviewPrompt(page.record, page.transactions), page.reportUrl, page.isBattle ? 3 : 1))
  }

  return { page, base, trainAgain, cancelGoals, openReport, startTrainAgain: () => (page.goalsOpen = true) }
}
