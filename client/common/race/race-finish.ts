// The "finish" frame: the own return for comparison and the trades the service replays to rank.
import { toNumber } from '../numbers'
import { BUY, type Transaction } from '../record-types'

export interface FinishTrade {
  action: 'buy' | 'sell'
  date: string
  shares: number
}

// Transactions run newest first; the service wants them in the order they happened.
export const finishTrades = (transactions: readonly Transaction[]): FinishTrade[] =>
  [...transactions].reverse().map((t) => ({ action: t.action === BUY ? 'buy' : 'sell', date: String(t.date).replace(/-/g, ''), shares: t.shares }))

export interface FinishInput {
  openid: string
  totalReturnRate: unknown
  startedAt: number
  now: number
  transactions: readonly Transaction[]
  lastDate: string
}

export function finishFrame(input: FinishInput): Record<string, unknown> {
  return {
    type: 'finish',
    openid: input.openid,
    final_rate: Number(toNumber(input.totalReturnRate).toFixed(2)),
    finish_ts: Math.max(0, input.now - input.startedAt),
    trade_count: input.transactions.length,
    trades: finishTrades(input.transactions),
    last_date: input.lastDate.replace(/-/g, ''),
  }
}
