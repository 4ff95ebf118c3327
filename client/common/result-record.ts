// Building the result record of a finished run (pure; the storage side is in results.ts).

import type { Bar } from '../chart/bar'
import { CD } from './drawdown'
import { holdReturnRate } from './hold-return'
import { getPercent, limitPrices } from './price-limits'
import { CAA } from './price-range'
import type { GoalRecord, ResultRecord, Transaction } from './record-types'
import { saleOutcomes } from './sale-outcomes'

// The stock and the run window (start bar through end bar), as the chart page holds them.
export interface RunWindow {
  stockName: string
  stockCode: string
  startDate: string
  endDate: string
  newstartDate: string
  TtrainingData: Bar[]
}

// A finished run: the window and the account after the closing sale.
export interface FinishedRun extends RunWindow {
  totalReturnRate: number
  netAssetValue: number | string
  totalInvestment: number
  transactions: Transaction[]
  // The close before the start bar, which sets the start bar's price limits; absent when unknown.
  previousClose?: number
}

export interface BattleRun extends FinishedRun {
  pkid: string
}

// The opponent's side of a battle, as the battle page keeps it.
export interface OpponentRun extends RunWindow {
  pkRate: number
  pknetAssetValue: number | string
  pktotalInvestment: number
  pktransactions: Transaction[]
}

export interface RecordContext {
  selectedTargets: GoalRecord[] | ''
  sessionId: string
  // Absent when no user record is stored.
  openid?: string
  pkid?: string
}

export function makeResultRecord(run: FinishedRun, context: RecordContext): ResultRecord {
  const transactions = run.transactions.map((t) => ({ ...t }))
  const { winRate, profitLossRatio } = saleOutcomes(transactions)
  const { priceChange, priceAmplitude } = CAA(run.TtrainingData)
  const startLimits = limitPrices(run.previousClose, getPercent(run.stockCode, run.stockName))
  return {
    selectedTargets: context.selectedTargets,
    ...(context.pkid !== undefined ? { pkid: context.pkid } : {}),
    session_id: context.sessionId,
    ...(context.openid !== undefined ? { openid: context.openid } : {}),
    newstartDate: run.newstartDate,
    startDate: run.startDate,
    endDate: run.endDate,
    stockName: run.stockName,
    stockCode: run.stockCode,
    totalReturnRate: run.totalReturnRate,
    netAssetValue: run.netAssetValue,
    totalInvestment: run.totalInvestment,
    winRate,
    profitLossRatio,
    tradeCount: transactions.length,
    trainingDays: run.TtrainingData.length,
    maxDrawdown: CD(run.TtrainingData, transactions, run.totalInvestment),
    priceChange,
    priceAmplitude,
    holdReturnRate: holdReturnRate(run.TtrainingData, run.totalInvestment, startLimits),
    transactions,
  }
}

export function opponentAsRun(run: OpponentRun): FinishedRun {
  return {
    stockName: run.stockName,
    stockCode: run.stockCode,
    startDate: run.startDate,
    endDate: run.endDate,
    newstartDate: run.newstartDate,
    TtrainingData: run.TtrainingData,
    totalReturnRate: run.pkRate,
    netAssetValue: run.pknetAssetValue,
    totalInvestment: run.pktotalInvestment,
    transactions: run.pktransactions,
  }
}
