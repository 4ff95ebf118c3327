// The frames around a battle's start and end: the service's initial state and verdict, the own
// "end" frame, the opponent's closing sale and the result page's query.

import { lastprice } from '../account'
import { toNumber } from '../numbers'
import { SELL, type Account, type Transaction } from '../record-types'

export interface StockInfo {
  stockCode: string
  stockName: string
  startDate: string
  endDate: string
  newstartDate: string
  pkid: string
}

const text = (value: unknown): string => (typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '')

// null when the frame lacks a stock or window.
export function readInitialState(frame: Record<string, unknown>): { funds: number; stockInfo: StockInfo } | null {
  const info = (frame.stockInfo ?? {}) as Record<string, unknown>
  const stockInfo: StockInfo = {
    stockCode: text(info.stockCode),
    stockName: text(info.stockName),
    startDate: text(info.startDate),
    endDate: text(info.endDate),
    newstartDate: text(info.newstartDate),
    pkid: text(info.pkid),
  }
  if (!stockInfo.stockCode || !stockInfo.startDate || !stockInfo.endDate || !stockInfo.newstartDate || !stockInfo.pkid) return null
  const state = (frame.state ?? {}) as Record<string, unknown>
  return { funds: toNumber(state.funds), stockInfo }
}

export interface Verdict {
  result: string
  other: string
}

// The service's "end": the verdict, the remark and the opponent's final return.
export function readVerdict(frame: Record<string, unknown>): Verdict & { opponentRate: number } {
  return { result: text(frame.result), other: text(frame.other), opponentRate: toNumber(frame.totalReturnRate) }
}

export interface EndSide {
  openid: string
  nickname: string
}

export interface EndPage extends Omit<StockInfo, 'pkid'> {
  account: Pick<Account, 'totalReturnRate'>
  opponent: Pick<Account, 'totalReturnRate'>
}

export function endFrame(page: EndPage, me: EndSide, rival: EndSide, other: string): Record<string, unknown> {
  return {
    type: 'end',
    openid: me.openid,
    opponentOpenid: rival.openid,
    pend: {
      user1_nickname: me.nickname,
      user2_nickname: rival.nickname,
      totalReturnRate: page.account.totalReturnRate,
      pkRate: page.opponent.totalReturnRate,
      stockName: page.stockName,
      stockCode: page.stockCode,
      newstartDate: page.newstartDate,
      startDate: page.startDate,
      endDate: page.endDate,
      other,
    },
  }
}

// The opponent's holding sold on paper at the last close, for its result record only.
export function closingRecord(opponent: Pick<Account, 'stockHeld' | 'transactions'>, date: string, close: number): Transaction {
  return { date, price: close, shares: opponent.stockHeld, action: SELL, lastprice: lastprice(opponent.transactions), ratio: 1 }
}

export function resultQuery(page: EndPage & Verdict): string {
  const fields: Record<string, string | number> = {
    stockName: page.stockName,
    stockCode: page.stockCode,
    newstartDate: page.newstartDate,
    startDate: page.startDate,
    endDate: page.endDate,
    totalReturnRate: page.account.totalReturnRate,
    pkRate: page.opponent.totalReturnRate,
    other: page.other,
    result: page.result,
  }
  return Object.entries(fields)
    .map(([k, v]) => `${k}=${encodeURIComponent(String(v))}`)
    .join('&')
}
