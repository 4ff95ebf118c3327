// The state of a chart page during a run: stock and window, the bars on the chart and still to come,
// the account, the marks, the chart, the header figures and the dialog. Large arrays and the chart stay
// plain (not deep-reactive): only the figures the page shows are watched.
import { reactive, shallowReactive } from 'vue'
import { CLOSE, type Bar } from '../../chart/bar'
import type { ChartHost, DrawPage } from '../../chart/page/f-draw'
import { emptyHeader } from '../../chart/price-header'
import { createAccount } from '../../common/account'
import type { Account } from '../../common/record-types'
import type { RunWindow } from '../../common/result-record'
import type { ChartLayout, TradeMark } from '../../common/trade-marks'
import type { TradeDialogState } from './trade-dialog'
import { closedDialog } from './trade-dialog'

export interface ActivityParams {
  fromActivity: boolean
  activityId: string
  activityType: string
  // "false" hides the restart control; read only for activity runs.
  allowRestart: boolean
}

export interface TrainingPage extends DrawPage, ActivityParams {
  readonly layout: ChartLayout
  stockCode: string
  stockName: string
  startDate: string
  endDate: string
  newstartDate: string
  canNext: boolean
  // The run is ending or has ended: no more steps, no second end.
  isProcessing: boolean
  account: Account
  buySellPoints: TradeMark[]
  dialog: TradeDialogState
}

const noHost = (): ChartHost | null => null

export function createTrainingPage(layout: ChartLayout, capital: number): TrainingPage {
  return shallowReactive<TrainingPage>({
    layout,
    stockCode: '',
    stockName: '',
    startDate: '',
    endDate: '',
    newstartDate: '',
    selectedData: [] as Bar[],
    startIndex: 0,
    endIndex: 0,
    chartData: [] as Bar[],
    trainingData: [] as Bar[],
    TtrainingData: [] as Bar[],
    currentIndex: 0,
    remainingDays: 0,
    totalTrainingDays: 0,
    canNext: true,
    isProcessing: false,
    periodMode: 'day',
    account: reactive(createAccount(capital)),
    buySellPoints: [],
    dialog: reactive(closedDialog()),
    chart: null,
    stepper: null,
    indicatorButtons: [],
    indicatorValues: {},
    ...emptyHeader(),
    fromActivity: false,
    activityId: '',
    activityType: '',
    allowRestart: true,
    chartHost: noHost,
  })
}

// The run's bars have loaded: a window with too little data (or none) leaves nothing to run.
export const hasRun = (page: Pick<TrainingPage, 'TtrainingData'>): boolean => page.TtrainingData.length > 0

// Steps and trades happen only during a run: once its bars have loaded, until it has ended.
export const isTrading = (page: Pick<TrainingPage, 'TtrainingData' | 'isProcessing'>): boolean => hasRun(page) && !page.isProcessing

// Auto-play steps only where a step would go through, and never under an open trade dialog: a
// trade is taken on the bar the user saw when opening it.
export const canAutoStep = (page: Pick<TrainingPage, 'TtrainingData' | 'isProcessing' | 'canNext' | 'periodMode' | 'dialog'>): boolean =>
  isTrading(page) && page.canNext && page.periodMode === 'day' && page.dialog.side === null

export function readActivity(query: Record<string, string | undefined>): ActivityParams {
  const fromActivity = query.fromActivity !== undefined
  return {
    fromActivity: query.fromActivity === 'true',
    activityId: query.activityId ?? '',
    activityType: query.activityType ?? '',
    allowRestart: !(fromActivity && query.allowRestart === 'false'),
  }
}

// Back to the start bar with the starting capital; the window and the stock stay.
export function restartRun(page: TrainingPage, series: Bar[], capital: number): void {
  page.selectedData = series
  page.chartData = series.slice(0, page.startIndex + 1)
  page.trainingData = series.slice(page.startIndex + 1, page.endIndex + 1)
  page.currentIndex = 0
  page.remainingDays = page.trainingData.length
  page.account = reactive(createAccount(capital))
  page.buySellPoints = []
  page.closingPrice = 0
  page.changeRate = '0.00'
  page.amplitude = '0.00'
  page.canNext = true
  page.isProcessing = false
  page.periodMode = 'day'
  page.stepper = null
}

// The stock and window of the run, as its result record takes them.
export function runWindowOf(page: Pick<TrainingPage, 'stockName' | 'stockCode' | 'startDate' | 'endDate' | 'newstartDate' | 'TtrainingData'>): RunWindow {
  return {
    stockName: page.stockName,
    stockCode: page.stockCode,
    startDate: page.startDate,
    endDate: page.endDate,
    newstartDate: page.newstartDate,
    TtrainingData: [...page.TtrainingData],
  }
}

// The close before the start bar (it sets the start bar's price limits); undefined when unknown.
export function closeBeforeStart(page: Pick<TrainingPage, 'selectedData' | 'startIndex'>): number | undefined {
  const bar = page.selectedData[page.startIndex - 1]
  return bar === undefined ? undefined : Number(bar[CLOSE])
}
