// The cash account of a run: start state, revaluation and the effect of an accepted trade.
// These functions change the account in place, so a page can pass its own state.

import { fixed2, round2, toNumber } from './numbers'
import { BUY, type Account, type Transaction } from './record-types'

export const DEFAULT_CAPITAL = 100000

// Starting capital from the settings record's initCap (decimal text).
export function initialCapital(settings: unknown): number {
  const text = settings !== null && typeof settings === 'object' ? (settings as { initCap?: unknown }).initCap : undefined
  const capital = toNumber(text, DEFAULT_CAPITAL)
  return capital > 0 ? capital : DEFAULT_CAPITAL
}

// Cash only, nothing held, buying allowed and selling not: the start of every run and restart.
export function createAccount(capital: number): Account {
  return {
    totalInvestment: capital,
    balance: capital,
    stockHeld: 0,
    netAssetValue: capital,
    totalReturnRate: 0,
    holdingProfitRate: 0,
    holdingFunds: 0,
    transactions: [],
    boughtToday: false,
    soldToday: false,
    canBuy: true,
    canSell: false,
    maxSharesToBuy: 0,
  }
}

// A new bar clears the day flags: at most one buy or one sale per bar.
export function startNewBar(account: Account): void {
  account.boughtToday = false
  account.soldToday = false
}

// Price of the most recent buy (the list is newest first); 0 without one.
export function lastprice(transactions: readonly Transaction[]): number {
  const buy = transactions.find((t) => t.action === BUY)
  return buy ? toNumber(buy.price) : 0
}

// Gain of the price over the average price of every buy of the run, sold or not.
export function calculateHoldingProfitRate(account: Account, price: number): number {
  if (account.stockHeld <= 0) return 0
  let cost = 0
  let shares = 0
  for (const t of account.transactions) {
    if (t.action !== BUY) continue
    cost += toNumber(t.price) * toNumber(t.shares)
    shares += toNumber(t.shares)
  }
  const average = shares > 0 ? cost / shares : 0
  return average > 0 ? ((price - average) / average) * 100 : 0
}

export function updateNetAndRate(account: Account, price: number): void {
  const net = account.balance + price * account.stockHeld
  account.netAssetValue = fixed2(net)
  account.totalReturnRate =
    account.totalInvestment > 0 ? round2(((net - account.totalInvestment) / account.totalInvestment) * 100) : 0
  account.holdingProfitRate = round2(calculateHoldingProfitRate(account, price))
  account.holdingFunds = round2(price * account.stockHeld)
}

// Books an accepted trade (see decideBuy and decideSell) and revalues at its price.
export function applyTrade(account: Account, trade: Transaction): void {
  const amount = trade.price * trade.shares
  if (trade.action === BUY) {
    if (trade.shares === account.maxSharesToBuy) account.canBuy = false
    account.canSell = true
    account.boughtToday = true
    account.soldToday = false
    account.balance -= amount
    account.stockHeld += trade.shares
  } else {
    if (trade.shares === account.stockHeld) account.canSell = false
    account.boughtToday = false
    account.soldToday = true
    account.canBuy = true
    account.balance += amount
    account.stockHeld -= trade.shares
  }
  account.transactions = [trade, ...account.transactions]
  updateNetAndRate(account, trade.price)
}
