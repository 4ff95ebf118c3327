// The camp trading segment's own account: cash and shares, trades at the current bar's close, no fees,
// no price limits, one buy or one sell per bar, whole lots on buying.
import { round2, toNumber } from '../numbers'
import type { CampBar } from './camp-bars'
import { segmentBars, type CampSegment } from './camp-segment'

export type CampAction = '买入' | '卖出' | '自动卖出'

export interface CampTrade {
  date: string
  klineIndex: number
  price: number
  shares: number
  action: CampAction
  ratio: number
  cost?: number
  revenue?: number
  profit: number
  profitRate: number
}

export interface CampTradeMark {
  side: 'buy' | 'sell'
  /** Index of the bar in the segment's bars. */
  index: number
  label: string
}

export interface TradingState {
  allklineData: CampBar[]
  klineData: CampBar[]
  segmentTrainingData: CampBar[]
  currentIndex: number
  tradableStartIndex: number
  tradableEndIndex: number
  initialCapital: number
  currentCapital: number
  stockHeld: number
  avgCost: number
  entryPrice: number
  entryIndex: number
  exitPrice: number
  exitIndex: number
  netAssetValue: number
  totalReturnRate: number
  currentProfitRate: number
  holdingDays: number
  peakNetAsset: number
  maxDrawdown: number
  boughtToday: boolean
  soldToday: boolean
  canBuy: boolean
  canSell: boolean
  stopLossRate: number
  stopProfitRate: number
  hasPromptedStopLoss: boolean
  hasPromptedStopProfit: boolean
  buySellPoints: CampTradeMark[]
  transactions: CampTrade[]
}

export const RATIOS = [1, 0.75, 0.5, 0.25] as const

/** The account of one trading segment: bars 0 to `tradableStartIndex` shown, the rest queued. */
export function createTradingState(segment: CampSegment): TradingState {
  const bars = segmentBars(segment)
  const last = Math.max(0, bars.length - 1)
  const start = Math.min(last, Math.max(0, Math.trunc(toNumber(segment.tradableStartIndex, 0))))
  const capital = toNumber(segment.initialCapital, 200000)
  return {
    allklineData: bars,
    klineData: bars.slice(0, start + 1),
    segmentTrainingData: bars.slice(start + 1),
    currentIndex: start,
    tradableStartIndex: start,
    tradableEndIndex: Math.trunc(toNumber(segment.tradableEndIndex, last)),
    initialCapital: capital,
    currentCapital: capital,
    stockHeld: 0,
    avgCost: 0,
    entryPrice: 0,
    entryIndex: -1,
    exitPrice: 0,
    exitIndex: -1,
    netAssetValue: capital,
    totalReturnRate: 0,
    currentProfitRate: 0,
    holdingDays: 0,
    peakNetAsset: capital,
    maxDrawdown: 0,
    boughtToday: false,
    soldToday: false,
    canBuy: true,
    canSell: false,
    stopLossRate: toNumber(segment.rules?.stopLossRate ?? segment.stopLossRate, -5),
    stopProfitRate: toNumber(segment.rules?.stopProfitRate ?? segment.stopProfitRate, 10),
    hasPromptedStopLoss: false,
    hasPromptedStopProfit: false,
    buySellPoints: [],
    transactions: [],
  }
}

export const currentClose = (state: TradingState): number => state.klineData[state.klineData.length - 1]?.close ?? 0
const currentDate = (state: TradingState): string => state.klineData[state.klineData.length - 1]?.date ?? ''

/** Whole lots the cash buys at the close; none at a close of 0. */
export function maxBuyShares(cash: number, close: number): number {
  if (!(close > 0) || !(cash > 0)) return 0
  return 100 * Math.floor(cash / close / 100)
}

const rateOf = (gain: number, base: number): number => (base > 0 ? round2((gain / base) * 100) : 0)

function revalue(state: TradingState, close: number): void {
  state.netAssetValue = round2(state.currentCapital + state.stockHeld * close)
  state.totalReturnRate = rateOf(state.netAssetValue - state.initialCapital, state.initialCapital)
  state.currentProfitRate = state.stockHeld > 0 ? rateOf(close - state.avgCost, state.avgCost) : 0
}

const costBasis = (state: TradingState, price: number): number => state.avgCost || state.entryPrice || price
const percentLabel = (ratio: number): string => `${Math.round(100 * ratio)}%`

/** Why the buy dialog may not open on this bar, or null when it may. */
export function buyRefusal(state: TradingState): string | null {
  if (state.soldToday) return '当天已卖出，不可当天买入'
  if (state.boughtToday) return '当天已买入'
  if (state.segmentTrainingData.length === 0) {
    state.canBuy = false
    return '交易训练最后1根K线，不可买入'
  }
  return null
}

/** Why the sell dialog may not open, or null; "" when there is nothing to sell (no message). */
export function sellRefusal(state: TradingState): string | null {
  if (state.boughtToday) return '当天已买入，不可当天卖出'
  if (state.soldToday) return '当天已卖出'
  if (state.stockHeld <= 0) return ''
  return null
}

/** Buys the ratio of the maximum in whole lots; yields the toast. */
export function buy(state: TradingState, ratio: number): string {
  const close = currentClose(state)
  const max = maxBuyShares(state.currentCapital, close)
  const shares = 100 * Math.floor((max * ratio) / 100)
  if (shares < 100) return '购买数量必须是100股的整数倍'
  const cost = shares * close
  const held = state.stockHeld
  const total = held + shares
  state.avgCost = (held * costBasis(state, close) + cost) / total
  state.currentCapital -= cost
  state.stockHeld = total
  if (state.entryIndex === -1) {
    state.entryPrice = close
    state.entryIndex = state.currentIndex
  }
  revalue(state, close)
  state.boughtToday = true
  state.canSell = true
  state.canBuy = shares !== max
  state.transactions.unshift({ date: currentDate(state), klineIndex: state.currentIndex, price: close, shares, action: '买入', ratio, cost, profit: 0, profitRate: 0 })
  state.buySellPoints.push({ side: 'buy', index: state.currentIndex, label: `B${percentLabel(ratio)}` })
  return '买入成功'
}

function recordSale(state: TradingState, shares: number, ratio: number, action: CampAction): void {
  const close = currentClose(state)
  const basis = costBasis(state, close)
  const revenue = shares * close
  state.currentCapital += revenue
  state.stockHeld -= shares
  state.exitPrice = close
  state.exitIndex = state.currentIndex
  if (state.stockHeld === 0) state.avgCost = 0
  revalue(state, close)
  state.transactions.unshift({
    date: currentDate(state),
    klineIndex: state.currentIndex,
    price: close,
    shares,
    action,
    ratio,
    revenue,
    profit: round2((close - basis) * shares),
    profitRate: rateOf(close - basis, basis),
  })
  state.buySellPoints.push({ side: 'sell', index: state.currentIndex, label: action === '自动卖出' ? action : `S${percentLabel(ratio)}` })
}

/** Sells the ratio of the holding (not rounded to lots); yields the toast, "" when nothing was sold. */
export function sell(state: TradingState, ratio: number): string {
  const shares = Math.floor(state.stockHeld * ratio)
  if (shares <= 0) return ''
  recordSale(state, shares, ratio, '卖出')
  state.soldToday = true
  state.canBuy = true
  state.canSell = state.stockHeld > 0
  return '卖出成功'
}

/** Sells everything at the close as "自动卖出"; at the segment's end the flags and buttons stay. */
export function sellAll(state: TradingState, closingSegment = false): string {
  if (state.stockHeld <= 0) return ''
  recordSale(state, state.stockHeld, 1, '自动卖出')
  if (closingSegment) return ''
  state.soldToday = true
  state.canBuy = true
  state.canSell = false
  return '已自动卖出'
}

export interface StopPrompt {
  title: string
  content: string
}

/** Reveals the next bar; yields the stop-loss or take-profit question when one is due. */
export function nextBar(state: TradingState): StopPrompt | null {
  const bar = state.segmentTrainingData.shift()
  if (!bar) return null
  state.klineData.push(bar)
  state.currentIndex += 1
  state.boughtToday = false
  state.soldToday = false
  if (state.stockHeld <= 0) return null
  state.holdingDays += 1
  revalue(state, bar.close)
  state.peakNetAsset = Math.max(state.peakNetAsset, state.netAssetValue)
  const drawdown = rateOf(state.peakNetAsset - state.netAssetValue, state.peakNetAsset)
  if (drawdown > state.maxDrawdown) state.maxDrawdown = drawdown
  const rate = state.currentProfitRate
  if (rate <= state.stopLossRate && !state.hasPromptedStopLoss) {
    state.hasPromptedStopLoss = true
    return { title: '止损提醒', content: `当前亏损 ${Math.abs(rate).toFixed(2)}%，已达到止损线` }
  }
  if (rate >= state.stopProfitRate && !state.hasPromptedStopProfit) {
    state.hasPromptedStopProfit = true
    return { title: '止盈提醒', content: `当前盈利 ${rate.toFixed(2)}%，已达到止盈线` }
  }
  return null
}

export const isLastBar = (state: TradingState): boolean => state.segmentTrainingData.length === 0
