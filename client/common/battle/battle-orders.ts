// A battle's trades: all cash in or all shares out at the current close, one trade per bar, and the
// opponent's relayed (or bot) trades booked on the account this client keeps for it.

import { applyTrade, lastprice } from '../account'
import { LIMIT_UP_TEXT, NO_FUNDS_TEXT, placeBuy } from '../buy-order'
import { maxBuyableShares } from '../lots'
import type { TradeMarket } from '../market'
import { refuse, type OrderOutcome } from '../order-outcome'
import { BUY, SELL, type Account, type Transaction } from '../record-types'
import { LIMIT_DOWN_TEXT, openSellDialog, placeSell } from '../sell-order'

export const BATTLE_CAPITAL = 500000

// The limit test comes first here, before the day flags.
export function battleBuy(account: Account, market: TradeMarket): OrderOutcome<string> {
  if (market.limits && market.price >= market.limits.up) return refuse('limitUp', LIMIT_UP_TEXT)
  account.maxSharesToBuy = maxBuyableShares(account.balance, market.price)
  if (market.price > 0 && account.maxSharesToBuy === 0 && !account.boughtToday && !account.soldToday) return refuse('noFunds', NO_FUNDS_TEXT)
  return placeBuy(account, market, { kind: 'fraction', fraction: 1 })
}

export function battleSell(account: Account, market: TradeMarket): OrderOutcome<string> {
  if (account.stockHeld <= 0) return refuse('noHolding', '')
  if (market.limits && market.price > 0 && market.price <= market.limits.down) return refuse('limitDown', LIMIT_DOWN_TEXT)
  const dayRefusal = openSellDialog(account)
  if (dayRefusal) return dayRefusal
  return placeSell(account, market, { kind: 'fraction', fraction: 1 })
}

export type BattleSide = 'buy' | 'sell'

// The opponent's account: cash from the service's funds, measured against the battle's capital.
export function opponentAccount(account: Account, funds: number): Account {
  const cash = Number.isFinite(funds) && funds > 0 ? funds : BATTLE_CAPITAL
  return { ...account, balance: cash, netAssetValue: cash }
}

// Books an opponent trade at the given close. Claims that the account cannot carry are cut to what
// it can (a buy to the cash, a sale to the shares held): the figures are for display only.
export function applyOpponentTrade(account: Account, side: BattleSide, quantity: number, date: string, price: number): Transaction | null {
  if (!(price > 0) || !Number.isFinite(quantity) || quantity <= 0) return null
  const shares = side === 'buy' ? Math.min(Math.floor(quantity), Math.floor(account.balance / price)) : Math.min(Math.floor(quantity), account.stockHeld)
  if (shares <= 0) return null
  const trade: Transaction = {
    date,
    price,
    shares,
    action: side === 'buy' ? BUY : SELL,
    lastprice: side === 'buy' ? price : lastprice(account.transactions),
    ratio: 1,
  }
  applyTrade(account, trade)
  return trade
}
