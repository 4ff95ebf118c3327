// Maximum drawdown of a run, in percent, on its equity curve: from the initial capital with
// nothing held, the trades of each bar are applied and the equity is cash + close × shares.

import { CLOSE, DATE, type Bar } from '../chart/bar'
import { fixed2, toNumber } from './numbers'
import { BUY, type Transaction } from './record-types'

export function CD(bars: readonly Bar[], transactions: readonly Transaction[], initialCapital: number): string {
  // Oldest first; a stable sort keeps the order of trades made on one bar.
  const trades = [...transactions].reverse().sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0))
  let cash = initialCapital
  let shares = 0
  let next = 0
  let peak = initialCapital
  let worst = 0
  for (const bar of bars) {
    const date = String(bar[DATE])
    // A trade dated before the window (never made by a run) still counts from the first bar.
    for (; next < trades.length && trades[next].date <= date; next++) {
      const t = trades[next]
      const amount = toNumber(t.price) * toNumber(t.shares)
      const sign = t.action === BUY ? 1 : -1
      cash -= sign * amount
      shares += sign * toNumber(t.shares)
    }
    const equity = cash + Number(bar[CLOSE]) * shares
    if (equity > peak) peak = equity
    else if (peak > 0) worst = Math.max(worst, ((peak - equity) / peak) * 100)
  }
  return fixed2(worst)
}
