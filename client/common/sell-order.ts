// The sell side of the order rules: opening the dialog, deciding an order, the closing sale.

import { applyTrade, lastprice } from './account'
import { LOT } from './lots'
import type { TradeMarket } from './market'
import { refuse, type OrderOutcome, type Refusal } from './order-outcome'
import { SELL, type Account } from './record-types'

export const SOLD_TODAY_TEXT = '当天已卖出，不可再卖出'
export const BOUGHT_TODAY_SELL_TEXT = '当天已买入，不可当天卖出'
export const LIMIT_DOWN_TEXT = '标的跌停，无法卖出'
export const SELL_LOTS_TEXT = '卖出数量必须是 100 股的整数倍'
export const OVER_HOLDING_TEXT = '超出当前持仓数量'

// A fractional sale is not rounded to lots (25% of 100 shares sells 25). The closing sale at the
// end of a run sells everything and skips the day flags, but not the limit-down test.
export type SellOrder =
  | { kind: 'fraction'; fraction: number }
  | { kind: 'shares'; shares: number }
  | { kind: 'closing' }

export type SellRefusal = 'noPrice' | 'noHolding' | 'soldToday' | 'limitDown' | 'notLots' | 'overHolding' | 'nothing'

// Shares bought on a bar cannot be sold on the same bar.
export function openSellDialog(account: Account): Refusal<'soldToday' | 'boughtToday'> | null {
  if (account.soldToday) return refuse('soldToday', SOLD_TODAY_TEXT)
  if (account.boughtToday) return refuse('boughtToday', BOUGHT_TODAY_SELL_TEXT)
  return null
}

// The refusals come in this order; a missing price and a limit-down bar leave the dialog open.
export function decideSell(account: Account, market: TradeMarket, order: SellOrder): OrderOutcome<SellRefusal> {
  const { price } = market
  const held = account.stockHeld
  if (!(price > 0)) return refuse('noPrice', '', false)
  if (held <= 0) return refuse('noHolding', '')
  if (order.kind !== 'closing' && account.soldToday) return refuse('soldToday', SOLD_TODAY_TEXT)
  if (market.limits && price <= market.limits.down) return refuse('limitDown', LIMIT_DOWN_TEXT, false)
  let shares: number
  let ratio: number
  if (order.kind === 'closing') {
    shares = held
    ratio = 1
  } else if (order.kind === 'shares') {
    shares = order.shares
    ratio = shares / held
    if (!Number.isInteger(shares) || shares % LOT !== 0) return refuse('notLots', SELL_LOTS_TEXT)
    if (shares > held) return refuse('overHolding', OVER_HOLDING_TEXT)
  } else {
    shares = Math.floor(held * order.fraction)
    ratio = shares / held
  }
  if (shares <= 0) return refuse('nothing', '')
  return {
    ok: true,
    trade: { date: market.date, price, shares, action: SELL, lastprice: lastprice(account.transactions), ratio },
  }
}

// Decides and, when accepted, books the trade on the account.
export function placeSell(account: Account, market: TradeMarket, order: SellOrder): OrderOutcome<SellRefusal> {
  const outcome = decideSell(account, market, order)
  if (outcome.ok) applyTrade(account, outcome.trade)
  return outcome
}
