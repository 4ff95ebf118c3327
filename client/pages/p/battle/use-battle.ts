// Everything the battle page does: the battle socket, loading the bars, the 3-second bar clock, own
// and opponent trades, the bot, the end and the verdict, leaving early, chat and gifts.
import { backOrHome, onLoad, onShow, onUnload, reLaunch, redirectTo } from '../../../app/navigation'
import { connectSocket, type SocketConnection } from '../../../app/socket'
import { storage } from '../../../app/storage'
import { hideLoading, showLoading, showModal, showToast } from '../../../app/ui'
import { CLOSE, DATE, HIGH, LOW, type Bar } from '../../../chart/bar'
import { flushChartStorage } from '../../../chart/draw-chart'
import { playerBadge } from '../../../chart/option/marks'
import { createChartPageBase } from '../../../chart/page/chart-page-base'
import type { ChartHost } from '../../../chart/page/f-draw'
import { fDraw } from '../../../chart/page/f-draw'
import type { Period } from '../../../chart/period-view'
import { startNewBar, updateNetAndRate } from '../../../common/account'
import { TICK_MS, tick } from '../../../common/battle/bar-clock'
import { applyOpponentTrade, battleBuy, battleSell, opponentAccount, type BattleSide } from '../../../common/battle/battle-orders'
import { afterBotMove, botMove, isBot, type BotState } from '../../../common/battle/bot-rules'
import { ownChatText, ownGiftText, receivedGiftText, type Gift } from '../../../common/battle/chat'
import { endFrame, readInitialState, readVerdict, resultQuery } from '../../../common/battle/battle-end'
import { getCurrentPrice, marketAt } from '../../../common/market'
import { getPercent } from '../../../common/price-limits'
import { pageTimeouts } from '../../../common/page-timeouts'
import { sendGift } from '../send-gift'
import { createBattlePage, type BattlePage } from './battle-page'
import { postBattleResult, saveBattleRecords } from './battle-records'
import { createBubble } from './bubble'

const START_DELAY_MS = 2500
const INDICATOR_DELAY_MS = 800
const VERDICT_WAIT_MS = 21000
const RESULT_DELAY_MS = 100
const RETRY_MS = 30
const RETRIES = 40
const HOME = '/pages/index/index'

export interface BattleActions {
  buy(): void
  sell(): void
  exit(): void
  chat(phrase: string): void
  gift(gift: Gift): void
  togglePanel(): void
  switchPeriod(period: Period): void
  showIndicOptions(id: string): void
}

interface Player {
  openid: string
  nickname: string
  avatar_url: string
  fromHint?: unknown
}

function readPlayer(value: unknown): Player {
  const v = (value && typeof value === 'object' ? value : {}) as Record<string, unknown>
  const text = (x: unknown) => (typeof x === 'string' ? x : '')
  return { openid: text(v.openid), nickname: text(v.nickname), avatar_url: text(v.avatar_url), fromHint: v.fromHint }
}

export function useBattle(chartHost: () => ChartHost | null): { page: BattlePage; me: Player; rival: Player; actions: BattleActions } {
  const page = createBattlePage()
  const me = readPlayer(storage.get('userInfo'))
  const rival = readPlayer(storage.get('user2Info'))
  const base = createChartPageBase(page, { enableFastRender: true, useAllBuySellPoints: true })
  const toast = (title: string) => showToast({ title, icon: 'none' })
  page.chartHost = chartHost
  page.zbMethod = () => base.zbMethod()
  page.updateNetAndRate = () => revalue()

  let socket: SocketConnection | null = null
  let clock: ReturnType<typeof setInterval> | null = null
  let ticks = 0
  let started = false
  let ownEndSent = false
  let finished = false
  let closed = false
  let lostShown = false
  let bot: BotState = { holding: false, buyPrice: 0 }
  let savedMode: unknown = null
  const { later, cancelAll } = pageTimeouts()
  const bubble = createBubble(page)

  function stopClock(): void {
    if (clock) clearInterval(clock)
    clock = null
  }

  const currentClose = (): number => getCurrentPrice(page)

  function revalue(): void {
    const close = currentClose()
    if (!(close > 0)) return
    updateNetAndRate(page.account, close)
    if (!page.endReceived) updateNetAndRate(page.opponent, close)
  }

  const redraw = () => base.updateChartData(page.chartData)

  function send(frame: Record<string, unknown>): boolean {
    if (socket?.send(frame)) return true
    void lostConnection()
    return false
  }

  async function lostConnection(): Promise<void> {
    if (closed || lostShown || finished) return
    lostShown = true
    hideLoading()
    const { confirm } = await showModal({ title: '提示', content: '网络中断，对战结束，检查网络', cancelText: '稍后退出', confirmText: '现在退出' })
    lostShown = false
    if (confirm && !closed) {
      stopClock()
      backOrHome()
    }
  }

  // ---- opponent trades: relayed ones wait (briefly) for their bar to be on the chart ----
  function bookOpponent(side: BattleSide, quantity: number, index: number, attempt = 0): void {
    if (closed) return
    const bar = page.chartData[index]
    if (bar === undefined) {
      if (attempt < RETRIES) later(() => bookOpponent(side, quantity, index, attempt + 1), RETRY_MS)
      return
    }
    const trade = applyOpponentTrade(page.opponent, side, quantity, String(bar[DATE]), Number(bar[CLOSE]))
    if (!trade) return
    const mark = side === 'buy' ? playerBadge(trade.date, Number(bar[LOW]), 'buy', '他', { size: 20, offsetY: 14 }) : playerBadge(trade.date, Number(bar[HIGH]), 'sell', '他', { size: 20, offsetY: -25 })
    page.opponentBuySellPoints = [...page.opponentBuySellPoints, mark]
    if (!page.endReceived) updateNetAndRate(page.opponent, currentClose())
    redraw()
  }

  function botStep(): void {
    const closes = page.chartData.map((bar) => Number(bar[CLOSE]))
    const move = botMove(rival.openid, bot, { closes, limit: getPercent(page.stockCode, page.stockName) }, page.funds, page.opponent.stockHeld)
    if (!move) return
    const index = page.chartData.length - 1
    const before = page.opponent.transactions.length
    bookOpponent(move.side, move.quantity, index)
    if (page.opponent.transactions.length > before) bot = afterBotMove(move, closes[index])
  }

  // ---- own trades ----
  // The closing sale at the end goes through the same rules as the user's own.
  function trade(side: BattleSide, closing = false): void {
    if (!started || finished || (page.isProcessing && !closing)) return
    if (side === 'buy' ? !page.account.canBuy : !page.account.canSell) return
    const market = marketAt(page, page.stockCode, page.stockName, toast)
    const outcome = side === 'buy' ? battleBuy(page.account, market) : battleSell(page.account, market)
    if (!outcome.ok) {
      if (outcome.text) toast(outcome.text)
      return
    }
    const bar = market.bar as Bar
    const mark = side === 'buy' ? playerBadge(market.date, Number(bar[LOW]), 'buy', '我', { size: 22, offsetY: 6 }) : playerBadge(market.date, Number(bar[HIGH]), 'sell', '我', { size: 22, offsetY: -6 })
    page.buySellPoints = [...page.buySellPoints, mark]
    send({ type: 'action', action: side, quantity: outcome.trade.shares, ratio: 1, newIndex: page.startIndex + page.currentIndex, sender: me.openid, opponentOpenid: rival.openid })
    revalue()
    redraw()
  }

  // ---- the clock ----
  function nextBar(): void {
    const bar = page.trainingData.shift()
    if (bar === undefined) return finishBars()
    page.chartData.push(bar)
    page.currentIndex += 1
    page.remainingDays -= 1
    startNewBar(page.account)
    if (isBot(rival.openid)) botStep()
    redraw()
    revalue()
    if (page.remainingDays <= 0) finishBars()
  }

  // The clock waits for the bars (a slow answer must not end the battle on an empty queue).
  function startClock(): void {
    if (page.TtrainingData.length === 0) return later(startClock, TICK_MS)
    started = true
    clock = setInterval(() => {
      const step = tick(ticks)
      ticks = step.ticks
      if (step.label) page.secondsRemaining = step.label
      if (step.advance) nextBar()
    }, TICK_MS)
  }

  // ---- the end ----
  function finishBars(): void {
    if (page.isProcessing) return
    page.isProcessing = true
    stopClock()
    showLoading({ title: '数据加载中...', mask: true })
    if (page.account.stockHeld > 0) trade('sell', true)
    saveBattleRecords(page)
    flushChartStorage()
    if (!send(endFrame(page, me, rival, ''))) return
    ownEndSent = true
    // A verdict that came before (the opponent left) still needs the service's second "end".
    later(() => hideLoading(), VERDICT_WAIT_MS)
  }

  function toResult(): void {
    if (finished) return
    finished = true
    hideLoading()
    stopClock()
    postBattleResult(page, me, rival)
    later(() => {
      closeSocket()
      redirectTo(`/pages/p/result/result?${resultQuery(page)}`)
    }, RESULT_DELAY_MS)
  }

  // ---- frames ----
  function onFrame(frame: Record<string, unknown>): void {
    if (closed) return
    if (typeof frame.sender === 'string' && frame.sender === me.openid) return
    switch (frame.type) {
      case 'initialState':
        return onInitialState(frame)
      case 'action': {
        const side = frame.action === 'buy' || frame.action === 'sell' ? frame.action : null
        if (side && !isBot(rival.openid)) bookOpponent(side, Number(frame.quantity), Number(frame.newIndex))
        return
      }
      case 'end': {
        const verdict = readVerdict(frame)
        page.result = verdict.result
        page.other = verdict.other
        page.opponent.totalReturnRate = verdict.opponentRate
        page.endReceived = true
        if (ownEndSent) toResult()
        return
      }
      case 'danmaku':
        return bubble.show(typeof frame.text === 'string' ? frame.text : '')
      case 'gift':
        return bubble.show(receivedGiftText(frame))
    }
  }

  function onInitialState(frame: Record<string, unknown>): void {
    if (page.pkid) return
    const state = readInitialState(frame)
    if (!state) return
    Object.assign(page, state.stockInfo, { funds: state.funds })
    page.opponent = Object.assign(page.opponent, opponentAccount(page.opponent, state.funds))
    void fDraw({ stockCode: page.stockCode, newstartDate: page.newstartDate, startDate: page.startDate, endDate: page.endDate, that: page })
    later(() => page.zbMethod?.(), INDICATOR_DELAY_MS)
    later(startClock, START_DELAY_MS)
  }

  function closeSocket(): void {
    closed = true
    stopClock()
    cancelAll()
    bubble.clear()
    socket?.close()
    socket = null
  }

  const actions: BattleActions = {
    buy: () => trade('buy'),
    sell: () => trade('sell'),
    async exit() {
      const { confirm } = await showModal({ title: '提示', content: '中途退出对战，将作为认输处理', cancelText: '继续对战', confirmText: '结束对战' })
      if (!confirm) return
      socket?.send(endFrame(page, me, rival, '对手退出'))
      closeSocket()
      reLaunch(HOME)
    },
    chat(phrase) {
      page.panelOpen = false
      bubble.show(ownChatText(phrase))
      send({ type: 'danmaku', sender: me.openid, opponentOpenid: rival.openid, text: phrase })
    },
    async gift(gift) {
      if (page.giftBusy) return
      page.giftBusy = true
      const sent = await sendGift(gift, { from_openid: me.openid, to_openid: rival.openid, battle_id: page.pkid, from_nick: me.nickname, to_nick: rival.nickname, fromHint: rival.fromHint })
      page.giftBusy = false
      page.panelOpen = false
      if (!sent || closed) return
      bubble.show(ownGiftText(gift))
      send({ type: 'gift', sender: me.openid, opponentOpenid: rival.openid, senderNick: me.nickname || '神秘高手', gift: gift.type, name: gift.name, icon: gift.icon, points: gift.points })
    },
    togglePanel: () => (page.panelOpen = !page.panelOpen),
    switchPeriod: base.switchPeriod,
    showIndicOptions: (id) => void base.showIndicOptions(id),
  }

  onLoad(() => {
    showLoading({ title: '数据加载中...', mask: true })
    const settings = storage.get('settings')
    if (settings && typeof settings === 'object' && settings.mode === '横屏') {
      savedMode = settings.mode
      storage.set('settings', { ...settings, mode: '竖屏' })
    }
    socket = connectSocket('/pk', { openid: me.openid, opponentOpenid: rival.openid }, {
      onOpen: () => socket?.send({ type: 'join', openid: me.openid, opponentOpenid: rival.openid }),
      onMessage: onFrame,
      onClose: () => {
        if (!closed && !finished && !ownEndSent) void lostConnection()
      },
    })
  })
  onShow(() => base.refreshIndicators())
  onUnload(() => {
    page.unloaded = true
    closeSocket()
    hideLoading()
    flushChartStorage()
    const settings = storage.get('settings')
    if (savedMode !== null && settings && typeof settings === 'object') storage.set('settings', { ...settings, mode: savedMode })
  })

  return { page, me, rival, actions }
}
