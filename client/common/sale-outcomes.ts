// Win rate and profit-loss ratio of a run's sales. Each sale is judged against the most recent
// buy before it (its lastprice), not the average cost; a sale at that price counts as a loss.

import { fixed2, toNumber } from './numbers'
import { ALL_WIN, SELL, type Transaction } from './record-types'

export interface SaleOutcomes {
  winRate: string | 0
  profitLossRatio: string | 0
}

export function saleOutcomes(transactions: readonly Transaction[]): SaleOutcomes {
  let wins = 0
  let losses = 0
  let gains = 0
  let lost = 0
  for (const t of transactions) {
    if (t.action !== SELL) continue
    const price = toNumber(t.price)
    // A sale without a readable buy price cannot be judged a win.
    const bought = toNumber(t.lastprice, price)
    const shares = toNumber(t.shares)
    if (price > bought) {
      wins += 1
      gains += (price - bought) * shares
    } else {
      losses += 1
      lost += (bought - price) * shares
    }
  }
  const sales = wins + losses
  let profitLossRatio: string | 0 = 0
  if (lost > 0) profitLossRatio = fixed2(gains / lost)
  else if (gains > 0) profitLossRatio = ALL_WIN
  return { winRate: sales > 0 ? fixed2((wins / sales) * 100) : 0, profitLossRatio }
}
