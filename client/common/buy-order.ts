// The buy side of the order rules: opening the dialog and deciding an order.

import { applyTrade } from './account'
import { LOT, maxBuyableShares } from './lots'
import type { TradeMarket } from './market'
import { refuse, type OrderOutcome, type Refusal } from './order-outcome'
import { BUY, type Account } from './record-types'

export const BOUGHT_TODAY_TEXT = '当天已买入，不可当天重复买入'
export const SOLD_TODAY_BUY_TEXT = '当天已卖出，不可当天买入'
export const LIMIT_UP_TEXT = '标的涨停，无法买入'
export const BUY_LOTS_TEXT = '购买数量必须是 100 股的整数倍'
export const OVER_MAX_TEXT = '超出最大可买数量'
export const NO_FUNDS_TEXT = '资金不足，无法买入'

// A position button gives a fraction of the largest buyable quantity; the custom row a quantity.
export type BuyOrder = { kind: 'fraction'; fraction: number } | { kind: 'shares'; shares: number }

export type BuyRefusal = 'noPrice' | 'boughtToday' | 'soldToday' | 'limitUp' | 'notLots' | 'overMax' | 'noFunds'

// Cash carries float error from earlier trades; a cent's millionth is no shortfall.
const MONEY_EPSILON = 1e-6

// Fixes maxSharesToBuy for the dialog about to open, unless a trade already happened on this bar.
export function openBuyDialog(account: Account, price: number): Refusal<'soldToday' | 'boughtToday'> | null {
  if (account.soldToday) return refuse('soldToday', SOLD_TODAY_BUY_TEXT)
  if (account.boughtToday) return refuse('boughtToday', BOUGHT_TODAY_TEXT)
  account.maxSharesToBuy = maxBuyableShares(account.balance, price)
  return null
}

// The refusals come in this order; only the limit-up refusal leaves the dialog open.
export function decideBuy(account: Account, market: TradeMarket, order: BuyOrder): OrderOutcome<BuyRefusal> {
  const { price } = market
  const max = account.maxSharesToBuy
  // getCurrentPrice has already told the user about a missing bar.
  if (!(price > 0)) return refuse('noPrice', '')
  if (account.boughtToday) return refuse('boughtToday', BOUGHT_TODAY_TEXT)
  if (account.soldToday) return refuse('soldToday', SOLD_TODAY_BUY_TEXT)
  if (market.limits && price >= market.limits.up) return refuse('limitUp', LIMIT_UP_TEXT, false)
  const shares = order.kind === 'shares' ? order.shares : LOT * Math.floor((max * order.fraction) / LOT)
  if (!Number.isInteger(shares) || shares % LOT !== 0) return refuse('notLots', BUY_LOTS_TEXT)
  if (shares > max) return refuse('overMax', OVER_MAX_TEXT)
  if (shares < LOT) return refuse('notLots', BUY_LOTS_TEXT)
  if (shares * price > account.balance + MONEY_EPSILON) return refuse('noFunds', NO_FUNDS_TEXT)
  return { ok: true, trade: { date: market.date, price, shares, action: BUY, ratio: shares / max } }
}

// Decides and, when accepted, books the trade on the account.
export function placeBuy(account: Account, market: TradeMarket, order: BuyOrder): OrderOutcome<BuyRefusal> {
  const outcome = decideBuy(account, market, order)
  if (outcome.ok) applyTrade(account, outcome.trade)
  return outcome
}
