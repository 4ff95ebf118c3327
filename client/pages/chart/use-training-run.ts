// Everything a training chart page does, for both layouts: loading, steps, trades, the end, restart,
// exit, auto-play, period and indicator controls, the settings round trip and the keyboard.
import { onHide, onLoad, onShow, onUnload } from '../../app/navigation'
import { W_restart } from '../../app/session'
import { storage } from '../../app/storage'
import { hideLoading, showLoading, showToast } from '../../app/ui'
import type { Bar } from '../../chart/bar'
import { getDate } from '../../chart/calendar'
import { flushChartStorage } from '../../chart/draw-chart'
import { createChartPageBase } from '../../chart/page/chart-page-base'
import type { ChartHost } from '../../chart/page/f-draw'
import type { Period } from '../../chart/period-view'
import { fDraw } from '../../chart/page/f-draw'
import { initialCapital, updateNetAndRate } from '../../common/account'
import { getCurrentPrice } from '../../common/market'
import type { ChartLayout } from '../../common/trade-marks'
import type { PlayerState } from './auto-player'
import type { FlowContext } from './run-flow'
import { exitRun, nextDay, resetT } from './run-flow'
import { pickFraction, showTradeDialog, tradeCustom } from './run-trades'
import type { DialogAnchor, TradeSide } from './trade-dialog'
import { closeDialog } from './trade-dialog'
import type { KeyCommand } from './training-keys'
import { canAutoStep, createTrainingPage, isTrading, readActivity, type TrainingPage } from './training-page'
import { useAutoPlay } from './use-auto-play'
import { useTrainingKeys } from './use-training-keys'

const INDICATOR_REFRESH_MS = 600

export interface TrainingRunView {
  // The page's chart host (its chart box).
  chartHost(): ChartHost | null
  // Where a dialog opened by the keyboard sits: above its control, or centred (null).
  anchorFor(side: TradeSide): DialogAnchor | null
}

// What the page's controls call.
export interface TrainingActions {
  step(): void
  togglePlay(): void
  nextPlaySpeed(): void
  open(side: TradeSide, anchor?: DialogAnchor | null): void
  pick(fraction: number): void
  custom(): void
  closeDialog(): void
  restart(): void
  exit(): void
  switchPeriod(period: Period): void
  showIndicOptions(id: string): void
  openSettings(): void
}

export interface TrainingRun {
  page: TrainingPage
  play: Readonly<PlayerState>
  actions: TrainingActions
}

export function useTrainingRun(layout: ChartLayout, view: TrainingRunView): TrainingRun {
  const page = createTrainingPage(layout, initialCapital(storage.get('settings')))
  const base = createChartPageBase(page)
  const toast = (title: string, duration?: number) => showToast({ title, icon: 'none', duration })
  const context: FlowContext = {
    page,
    toast,
    redraw: () => base.updateChartData(page.chartData),
    updateChartData: (bars: readonly Bar[]) => base.updateChartData(bars),
    revalue: () => page.updateNetAndRate?.(),
  }
  page.chartHost = view.chartHost
  page.zbMethod = () => base.zbMethod()
  page.updateNetAndRate = () => updateNetAndRate(page.account, getCurrentPrice(page, toast))
  let indicatorTimer: ReturnType<typeof setTimeout> | null = null
  const autoPlay = useAutoPlay(() => nextDay(context), () => canAutoStep(page))

  const actions: TrainingActions = {
    step: () => nextDay(context),
    togglePlay: autoPlay.toggle,
    nextPlaySpeed: autoPlay.nextSpeed,
    open(side, anchor = null) {
      // The dialog's bar is the one on show when it was asked for.
      autoPlay.pause()
      if (side === 'buy' ? page.account.canBuy : page.account.canSell) showTradeDialog(context, side, anchor)
    },
    pick: (fraction) => pickFraction(context, fraction),
    custom: () => tradeCustom(context),
    closeDialog: () => closeDialog(page.dialog),
    restart() {
      autoPlay.pause()
      resetT(context)
    },
    exit() {
      autoPlay.pause()
      void exitRun()
    },
    switchPeriod: base.switchPeriod,
    showIndicOptions: (id) => void base.showIndicOptions(id),
    openSettings: base.openSettings,
  }

  function runKey(command: KeyCommand): void {
    if (command.type === 'step') actions.step()
    else if (command.type === 'play') actions.togglePlay()
    else if (command.type === 'open') actions.open(command.side, view.anchorFor(command.side))
    else if (command.type === 'pick') actions.pick(command.fraction)
    else actions.closeDialog()
  }
  const keys = useTrainingKeys(() => {
    const trading = isTrading(page)
    return { dialog: page.dialog.side, canBuy: trading && page.account.canBuy, canSell: trading && page.account.canSell }
  }, runKey)

  onLoad((query) => {
    showLoading({ title: '数据加载中...', mask: true })
    Object.assign(page, readActivity(query))
    const { stockCode, stockName, startDate, endDate } = query
    // Without a stock and window there is nothing to load; a loading mask left up would lock the page.
    if (!stockCode || !stockName || !startDate || !endDate) {
      hideLoading()
      void W_restart()
      return
    }
    Object.assign(page, { stockCode, stockName, startDate, endDate, newstartDate: getDate(startDate, 180) })
    void fDraw({ stockCode, newstartDate: page.newstartDate, startDate, endDate, that: page })
    indicatorTimer = setTimeout(() => page.zbMethod?.(), INDICATOR_REFRESH_MS)
  })
  onShow(() => {
    base.refreshIndicators()
    keys.attach()
    autoPlay.attach()
  })
  onHide(() => {
    keys.detach()
    autoPlay.detach()
    flushChartStorage()
  })
  onUnload(() => {
    page.unloaded = true
    keys.detach()
    autoPlay.detach()
    if (indicatorTimer !== null) clearTimeout(indicatorTimer)
    flushChartStorage()
    hideLoading()
  })

  return { page, play: autoPlay.state, actions }
}
