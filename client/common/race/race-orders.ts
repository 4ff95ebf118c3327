// A race's trade dialogs: they refuse to open on a bar already traded, without a lot's worth of
// cash or without a holding, and prompt for buy or sell lots. The orders follow the shared rules.

import { SOLD_TODAY_BUY_TEXT } from '../buy-order'
import { LOT, maxBuyableShares } from '../lots'
import { refuse, type Refusal } from '../order-outcome'
import type { OrderRules } from '../order-rules'
import type { Account } from '../record-types'
import { openSellDialog } from '../sell-order'

export const RACE_BOUGHT_TODAY_TEXT = '当天已买入，不可再买入'
export const RACE_NO_FUNDS_TEXT = '可用资金不足'
export const RACE_NO_HOLDING_TEXT = '当前无持仓'
export const RACE_CLOSING_MARK = '收盘平仓'

export function openRaceBuyDialog(account: Account, price: number): Refusal<'soldToday' | 'boughtToday' | 'noPrice' | 'noFunds'> | null {
  if (account.soldToday) return refuse('soldToday', SOLD_TODAY_BUY_TEXT)
  if (account.boughtToday) return refuse('boughtToday', RACE_BOUGHT_TODAY_TEXT)
  // getCurrentPrice has already told the user about a missing bar.
  if (!(price > 0)) return refuse('noPrice', '')
  const max = maxBuyableShares(account.balance, price)
  if (max < LOT) return refuse('noFunds', RACE_NO_FUNDS_TEXT)
  account.maxSharesToBuy = max
  return null
}

export function openRaceSellDialog(account: Account): Refusal<'noHolding' | 'soldToday' | 'boughtToday'> | null {
  if (account.stockHeld <= 0) return refuse('noHolding', RACE_NO_HOLDING_TEXT)
  return openSellDialog(account)
}

export const RACE_ORDER_RULES: OrderRules = {
  openBuy: openRaceBuyDialog,
  openSell: openRaceSellDialog,
  lotsPrompt: { buy: '请输入买入手数', sell: '请输入卖出手数' },
  closingMark: RACE_CLOSING_MARK,
}
