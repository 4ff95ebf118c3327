// Everything the race page does: the "/race" socket, the waiting area with its countdown and room
// poll, the start, stepping and trading by the race's order rules, the race clock, the end of
// the own race with the "finish" frame, leaving, dropped connections and chat.
import { resultsHooks } from '../../../app/app'
import { backOrHome, onHide, onLoad, onShow, onUnload, redirectTo } from '../../../app/navigation'
import { connectSocket, type SocketConnection } from '../../../app/socket'
import { storage } from '../../../app/storage'
import { setClipboardData } from '../../../app/system'
import { hideLoading, showLoading, showModal } from '../../../app/ui'
import { DEFAULT_AVATAR } from '../../../app/user'
import { DATE, type Bar } from '../../../chart/bar'
import { flushChartStorage } from '../../../chart/draw-chart'
import { createChartPageBase } from '../../../chart/page/chart-page-base'
import type { ChartHost } from '../../../chart/page/f-draw'
import { fDraw } from '../../../chart/page/f-draw'
import type { Period } from '../../../chart/period-view'
import { createAccount, startNewBar, updateNetAndRate } from '../../../common/account'
import { getCurrentPrice } from '../../../common/market'
import { pageTimeouts } from '../../../common/page-timeouts'
import { toNumber } from '../../../common/numbers'
import { createBubble } from '../../p/battle/bubble'
import { ownChatText } from '../../../common/battle/chat'
import { raceBubbleText, readPlayers } from '../../../common/race/race-chat'
import { raceDeadline, raceLimitMs, secondsLeft, waitingLine } from '../../../common/race/race-clock'
import { finishFrame } from '../../../common/race/race-finish'
import { RACE_ORDER_RULES } from '../../../common/race/race-orders'
import { DISSOLVED, ENDED, type RaceRoom } from '../../../common/race/room-watch'
import { CResults } from '../../../common/results'
import type { GoalRecord } from '../../../common/record-types'
import { closingSale, pickFraction, showTradeDialog, tradeCustom, type TradeContext } from '../../chart/run-trades'
import { closeDialog, type DialogAnchor, type TradeSide } from '../../chart/trade-dialog'
import { closeBeforeStart, hasRun, isTrading, runWindowOf } from '../../chart/training-page'
import { getCurrentUser, raceRoomApi, resultUrl, toast } from '../race-api'
import { createRacePage, type RacePage } from './race-page'

const ROOM_POLL_MS = 5000
const GOAL_MODAL_MS = 400
const INDICATOR_MS = 600
const BACK_MS = 900
const RESULT_WAIT_MS = 25000
const RECHECK_MS = 1500
const SECOND = 1000
const FALLBACK_CAPITAL = 100000

type EndReason = 'done' | 'timeup' | 'lowdata'

const END_LINES: Record<EndReason, string> = {
  done: '已完成，等待其他选手…',
  timeup: '时间到，已按当时持仓收盘，等待其他选手…',
  lowdata: '本局行情异常，已按 0% 收益记账，等待其他选手…',
}

export interface RaceActions {
  step(): void
  open(side: TradeSide, anchor?: DialogAnchor | null): void
  pick(fraction: number): void
  custom(): void
  closeDialog(): void
  exit(): void
  forceStart(): void
  chat(phrase: string): void
  togglePanel(): void
  openGoals(): void
  setGoals(goals: GoalRecord[]): void
  closeGoals(): void
  copyRoomNo(): void
  switchPeriod(period: Period): void
  showIndicOptions(id: string): void
  openSettings(): void
}

export function useRace(chartHost: () => ChartHost | null): { page: RacePage; me: { openid: string; nickname: string }; isHost: () => boolean; actions: RaceActions } {
  const page = createRacePage()
  const base = createChartPageBase(page)
  const user = getCurrentUser()
  const me = { openid: user?.openid ?? '', nickname: user?.nickname ?? '', avatar_url: user?.avatar_url ?? '' }
  const context: TradeContext = { page, toast, redraw: () => base.updateChartData(page.chartData), rules: RACE_ORDER_RULES }
  page.chartHost = chartHost
  page.zbMethod = () => base.zbMethod()
  page.updateNetAndRate = () => revalue()

  let roomId = ''
  let socket: SocketConnection | null = null
  let poll: ReturnType<typeof setInterval> | null = null
  let waitTimer: ReturnType<typeof setInterval> | null = null
  let raceTimer: ReturnType<typeof setInterval> | null = null
  let started = false
  let ownEnded = false
  // The page is done with the room: left, dissolved, or on its way to the result.
  let finished = false
  let closed = false
  let startedAt = 0
  let deadline = 0
  let hidden = false
  const { later, cancelAll } = pageTimeouts()
  const bubble = createBubble(page)

  const stop = (timer: ReturnType<typeof setInterval> | null) => timer !== null && clearInterval(timer)

  function revalue(): void {
    const close = getCurrentPrice(page)
    if (close > 0) updateNetAndRate(page.account, close)
  }

  function send(frame: Record<string, unknown>): void {
    socket?.send(frame)
  }

  // ---- waiting ----
  function showWaiting(): void {
    if (started) return
    page.statusLine = waitingLine(page.waitLeft, page.counting, page.playerCount)
  }

  function startCountdown(seconds: number): void {
    stop(waitTimer)
    waitTimer = null
    page.counting = seconds > 0
    page.waitLeft = Math.max(0, Math.floor(seconds))
    showWaiting()
    if (!page.counting) return
    const endsAt = Date.now() + page.waitLeft * SECOND
    waitTimer = setInterval(() => {
      page.waitLeft = secondsLeft(endsAt, Date.now())
      showWaiting()
      if (page.waitLeft <= 0) {
        stop(waitTimer)
        waitTimer = null
      }
    }, SECOND)
  }

  function stopPoll(): void {
    stop(poll)
    poll = null
  }

  async function pollRoom(): Promise<void> {
    const reply = await raceRoomApi('detail', { room_id: roomId })
    if (closed || started || finished || reply.code !== 0) return
    const room = (reply.data.room ?? {}) as RaceRoom
    page.roomInfo = { ...page.roomInfo, ...room }
    const status = toNumber(room.status, -1)
    if (status === DISSOLVED || status === ENDED) {
      stopPoll()
      finished = true
      hideLoading()
      toast('房间已解散')
      later(leavePage, BACK_MS)
    }
  }

  // ---- the race ----
  function onRaceStart(frame: Record<string, unknown>): void {
    if (started) return
    started = true
    stopPoll()
    stop(waitTimer)
    page.counting = false
    page.goalModal = false
    hideLoading()
    const room = (frame.room && typeof frame.room === 'object' ? frame.room : {}) as RaceRoom
    page.roomInfo = { ...page.roomInfo, ...room }
    const state = (frame.state && typeof frame.state === 'object' ? frame.state : {}) as { funds?: unknown }
    const capital = toNumber(state.funds) || toNumber(page.roomInfo.initCapital) || toNumber(page.roomInfo.init_capital) || FALLBACK_CAPITAL
    page.account = Object.assign(page.account, createAccount(capital))
    page.players = readPlayers(frame.players, me, DEFAULT_AVATAR)
    startedAt = Date.now()
    deadline = raceDeadline(frame, raceLimitMs(page.roomInfo), startedAt)
    page.phase = 'running'
    page.statusLine = '比赛进行中'
    tickRace()
    raceTimer = setInterval(tickRace, SECOND)
    const info = (frame.stockInfo && typeof frame.stockInfo === 'object' ? frame.stockInfo : {}) as Record<string, unknown>
    const text = (v: unknown) => (typeof v === 'string' ? v : '')
    Object.assign(page, { stockCode: text(info.stockCode), stockName: text(info.stockName), startDate: text(info.startDate), endDate: text(info.endDate), newstartDate: text(info.newstartDate) })
    void fDraw({ stockCode: page.stockCode, newstartDate: page.newstartDate, startDate: page.startDate, endDate: page.endDate, that: page, onLowData: () => void lowData() })
    later(() => page.zbMethod?.(), INDICATOR_MS)
  }

  // The clock is read from the deadline each second, so a page that was hidden catches up.
  function tickRace(): void {
    page.timeLeft = secondsLeft(deadline, Date.now())
    if (page.timeLeft <= 0) endRace('timeup')
  }

  async function lowData(): Promise<void> {
    endRace('lowdata')
    await showModal({ title: '行情异常', content: '本局标的行情数据不足，已按 0% 收益为你记账，请留在本页等待本局结算。', showCancel: false, confirmText: '知道了' })
  }

  function step(): void {
    if (page.periodMode !== 'day') return toast('请先切回日K再推进')
    if (!isTrading(page) || ownEnded) return
    const bar = page.trainingData.shift()
    if (bar === undefined) return endRace('done')
    page.chartData.push(bar)
    page.currentIndex += 1
    page.remainingDays -= 1
    startNewBar(page.account)
    page.account.canBuy = true
    page.account.canSell = page.account.stockHeld > 0
    if (page.chart !== null) base.updateChartData(page.chartData)
    revalue()
    if (page.trainingData.length === 0) endRace('done')
  }

  function statsOf(reason: EndReason): Record<string, unknown> {
    if (reason === 'lowdata' || !hasRun(page)) return { totalReturnRate: 0, maxDrawdown: '0.00', winRate: 0, profitLossRatio: 0 }
    // The local training record covers the bars the player saw.
    const record = CResults(
      {
        ...runWindowOf(page),
        TtrainingData: page.TtrainingData.slice(0, page.currentIndex + 1),
        totalReturnRate: page.account.totalReturnRate,
        netAssetValue: page.account.netAssetValue,
        totalInvestment: page.account.totalInvestment,
        transactions: page.account.transactions,
        previousClose: closeBeforeStart(page),
      },
      resultsHooks,
    )
    return { totalReturnRate: record.totalReturnRate, maxDrawdown: record.maxDrawdown, winRate: record.winRate, profitLossRatio: record.profitLossRatio }
  }

  // The own race ends once, by the last bar, the time or missing bars.
  function endRace(reason: EndReason): void {
    if (ownEnded || !started) return
    ownEnded = true
    stop(raceTimer)
    raceTimer = null
    closeDialog(page.dialog)
    page.panelOpen = false
    page.canNext = false
    if (reason === 'timeup') page.statusLine = '时间到，正在收盘…'
    if (reason !== 'lowdata' && hasRun(page)) closingSale(context)
    page.isProcessing = true
    page.account.canBuy = false
    page.account.canSell = false
    revalue()
    page.phase = 'settling'
    page.statusLine = END_LINES[reason]
    const lowData = reason === 'lowdata'
    const shown = page.chartData[page.chartData.length - 1] as Bar | undefined
    storage.set('raceMyInfo', {
      roomId,
      raceDeadline: deadline,
      finished: true,
      stockCode: page.stockCode,
      stockName: page.stockName,
      startDate: page.startDate,
      endDate: page.endDate,
      selectedTargets: page.targets,
      stats: statsOf(reason),
    })
    flushChartStorage()
    send(
      finishFrame({
        openid: me.openid,
        totalReturnRate: lowData ? 0 : page.account.totalReturnRate,
        startedAt,
        now: Date.now(),
        transactions: lowData ? [] : page.account.transactions,
        lastDate: lowData || !shown ? '' : String(shown[DATE]),
      }),
    )
    later(toResult, RESULT_WAIT_MS)
  }

  function toResult(): void {
    if (closed) return
    finished = true
    closeAll()
    redirectTo(resultUrl(roomId))
  }

  // ---- frames ----
  function onFrame(frame: Record<string, unknown>): void {
    if (closed) return
    switch (frame.type) {
      case 'joined':
        hideLoading()
        page.phase = started ? page.phase : 'waiting'
        if (frame.room && typeof frame.room === 'object') page.roomInfo = { ...page.roomInfo, ...(frame.room as RaceRoom) }
        page.playerCount = toNumber(frame.players)
        return startCountdown(toNumber(frame.waitSeconds))
      case 'roomUpdate':
        page.playerCount = toNumber(frame.players)
        return showWaiting()
      case 'waitStart':
        return startCountdown(toNumber(frame.waitSeconds))
      case 'forceStartNotice':
        stop(waitTimer)
        page.counting = false
        if (!started) page.statusLine = '房主已发起开局，正在启动…'
        return
      case 'raceStart':
        return onRaceStart(frame)
      case 'raceTimeUp':
        return endRace('timeup')
      case 'raceResult':
        storage.set('raceResult', frame)
        return toResult()
      case 'raceTimeout':
        if (started) return
        return void refused(typeof frame.msg === 'string' && frame.msg ? frame.msg : '房间已结束或不可用')
      case 'danmaku':
      case 'gift':
        if (frame.sender !== me.openid) bubble.show(raceBubbleText(frame))
    }
  }

  async function refused(text: string): Promise<void> {
    finished = true
    hideLoading()
    await showModal({ title: '提示', content: text, showCancel: false })
    leavePage()
  }

  // A socket that drops before the start sends the player back; during the race the result page
  // is the way on.
  async function dropped(): Promise<void> {
    page.socketOpen = false
    if (closed || finished) return
    if (!started) {
      finished = true
      hideLoading()
      await showModal({ title: '连接已断开', content: '与比赛房间的连接已断开，请重新进入', showCancel: false })
      return leavePage()
    }
    if (!ownEnded && !hidden) await lostDuringRace()
  }

  async function lostDuringRace(): Promise<void> {
    const { confirm } = await showModal({ title: '连接已断开', content: '比赛期间与服务器的连接已断开，你本场可能已被判定为「未完成」。请进入结果页查看最终成绩。', confirmText: '查看结果', cancelText: '留在本页' })
    if (confirm) toResult()
  }

  function connect(): void {
    socket = connectSocket('/race', { openid: me.openid, room_id: roomId }, {
      onOpen: () => {
        page.socketOpen = true
        send({ type: 'joinRace', room_id: roomId, openid: me.openid, nickname: me.nickname, avatar_url: me.avatar_url })
      },
      onMessage: onFrame,
      onClose: () => void dropped(),
      onError: () => {
        page.socketOpen = false
      },
    })
  }

  function closeAll(): void {
    closed = true
    stopPoll()
    stop(waitTimer)
    stop(raceTimer)
    cancelAll()
    bubble.clear()
    socket?.close()
    socket = null
    hideLoading()
  }

  function leavePage(): void {
    closeAll()
    backOrHome()
  }

  const actions: RaceActions = {
    step,
    open: (side, anchor = null) => showTradeDialog(context, side, anchor),
    pick: (fraction) => pickFraction(context, fraction),
    custom: () => tradeCustom(context),
    closeDialog: () => closeDialog(page.dialog),
    async exit() {
      if (!started) {
        const { confirm } = await showModal({ title: '退出等待区', content: '退出后将返回房间页，你可以选择继续等待其他玩家，或退出房间退还门票。', cancelText: '继续等待', confirmText: '退出' })
        if (confirm && !started) leavePage()
        return
      }
      if (!ownEnded) {
        const { confirm } = await showModal({
          title: '确认退出比赛？',
          content: '比赛已开始，中途退出将被判定为本场「未完成」：收益率为 0%，不参与奖池分配，已支付的门票不予退还。确定要退出吗？',
          cancelText: '继续比赛',
          confirmText: '仍然退出',
          confirmColor: '#ef232a',
        })
        if (!confirm || ownEnded) return
        send({ type: 'quit', openid: me.openid })
        ownEnded = true
        return leavePage()
      }
      const { confirm } = await showModal({ title: '提示', content: '本场已完赛，确定离开？' })
      if (confirm) leavePage()
    },
    async forceStart() {
      const { confirm } = await showModal({ title: '立即开局', content: '将跳过剩余等待时间直接开赛，未入场的玩家将无法再加入本场。确定立即开局吗？' })
      if (!confirm || started) return
      send({ type: 'forceStart' })
      toast('已发起开局')
    },
    chat(phrase) {
      page.panelOpen = false
      bubble.show(ownChatText(phrase))
      send({ type: 'danmaku', text: phrase })
    },
    togglePanel: () => (page.panelOpen = !page.panelOpen),
    openGoals: () => (page.goalModal = true),
    setGoals(goals) {
      page.goalModal = false
      page.targets = goals
      storage.set('selectedTargets', goals)
      if (goals.length > 0) toast('训练目标已设置')
    },
    closeGoals: () => (page.goalModal = false),
    async copyRoomNo() {
      if (await setClipboardData(String(page.roomInfo.room_no ?? ''))) toast('房间号已复制')
    },
    switchPeriod: base.switchPeriod,
    showIndicOptions: (id) => void base.showIndicOptions(id),
    openSettings: base.openSettings,
  }

  onLoad((query) => {
    roomId = query.room_id ?? ''
    if (!user || !/^\d+$/.test(roomId)) {
      finished = true
      toast('参数异常，请重新进入')
      later(backOrHome, BACK_MS)
      return
    }
    showLoading({ title: '进入比赛中...', mask: true })
    connect()
    void pollRoom()
    poll = setInterval(() => void pollRoom(), ROOM_POLL_MS)
    later(() => {
      if (!started) page.goalModal = true
    }, GOAL_MODAL_MS)
  })
  onShow(() => {
    hidden = false
    base.refreshIndicators()
    if (started && !ownEnded && !finished) {
      tickRace()
      later(() => {
        if (!socket?.isOpen && !ownEnded && !finished) void lostDuringRace()
      }, RECHECK_MS)
    }
  })
  onHide(() => {
    hidden = true
    flushChartStorage()
  })
  onUnload(() => {
    page.unloaded = true
    closeAll()
    flushChartStorage()
  })

  const isHost = () => me.openid !== '' && page.roomInfo.creator_openid === me.openid
  return { page, me, isHost, actions }
}

// Follows the status line while the race runs.
export const RACE_RUNNING_NOTE = ' · 请勿离开本页面，退出或断线将按未完成计入成绩'
