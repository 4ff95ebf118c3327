// The replay centre's dashboard and the analysis page's figures, both over the whole record book
// in book order. Records with missing or odd figures count as 0.
import { fixed1, fixed2, largest, smallest, toNumber } from '../numbers'
import type { RecordBook, ResultRecord } from '../record-types'
import { average } from './period-stats'
import { bookEntries } from './record-rows'

const NO_RECORD = '无记录'
const UNKNOWN_STOCK = '未知'

/** "20240105" → "2024-01-05"; anything else as it stands. */
export const dashedDate = (key: string): string => (/^\d{8}$/.test(key) ? `${key.slice(0, 4)}-${key.slice(4, 6)}-${key.slice(6)}` : key)

const signed = (value: number): string => `${value >= 0 ? '+' : ''}${fixed2(value)}%`

const recordOf = (record: unknown): Partial<ResultRecord> =>
  record !== null && typeof record === 'object' ? (record as Partial<ResultRecord>) : {}

function datedRecords(book: RecordBook): { date: string; record: Partial<ResultRecord> }[] {
  return bookEntries(book).map(({ date, record }) => ({ date, record: recordOf(record) }))
}

export interface ReplayOverview {
  runs: number
  latest: string
  winRate: string
  avgReturn: string
  avgRises: boolean
  avgDays: string
  best: string
  lowest: string
}

export function replayOverview(book: RecordBook): ReplayOverview {
  const entries = datedRecords(book)
  const returns = entries.map(({ record }) => toNumber(record.totalReturnRate))
  const runs = entries.length
  const wins = returns.filter((r) => r > 0).length
  const avg = average(returns)
  const latest = entries.reduce((max, { date }) => (date > max ? date : max), '')
  return {
    runs,
    latest: latest ? dashedDate(latest) : NO_RECORD,
    winRate: `${fixed1(runs ? (wins / runs) * 100 : 0)}%`,
    avgReturn: signed(avg),
    avgRises: avg >= 0,
    avgDays: `${fixed1(average(entries.map(({ record }) => toNumber(record.trainingDays))))}天`,
    best: signed(largest(returns)),
    lowest: `${fixed2(smallest(returns))}%`,
  }
}

export interface StockTally {
  code: string
  name: string
  count: number
  totalReturn: number
}

export type AnalysisFigure = 'totalReturnRate' | 'maxDrawdown' | 'winRate'

export interface AnalysisPoint {
  date: string
  totalReturnRate: number
  maxDrawdown: number
  winRate: number
}

export interface AnalysisOverview {
  period: string
  totalReturn: string
  avgReturn: string
  avgDrawdown: string
  avgWinRate: string
  recordsLine: string
  topStocks: StockTally[]
  points: AnalysisPoint[]
}

const TOP_STOCKS = 3

/** The codes trained most often; equal counts keep the order in which the codes first appear. */
export function topStocks(records: readonly Partial<ResultRecord>[], limit = TOP_STOCKS): StockTally[] {
  const tallies = new Map<string, StockTally>()
  for (const record of records) {
    const code = String(record.stockCode ?? '')
    const tally = tallies.get(code) ?? { code, name: record.stockName || UNKNOWN_STOCK, count: 0, totalReturn: 0 }
    tally.count += 1
    tally.totalReturn += toNumber(record.totalReturnRate)
    tallies.set(code, tally)
  }
  // Array sort is stable: ties stay in order of first appearance.
  return [...tallies.values()].sort((a, b) => b.count - a.count).slice(0, limit)
}

export function analysisOverview(book: RecordBook): AnalysisOverview {
  const entries = datedRecords(book)
  const points = entries.map(({ date, record }) => ({
    date: dashedDate(date),
    totalReturnRate: toNumber(record.totalReturnRate),
    maxDrawdown: toNumber(record.maxDrawdown),
    winRate: toNumber(record.winRate),
  }))
  const returns = points.map((p) => p.totalReturnRate)
  const profitable = returns.filter((r) => r > 0).length
  const losing = returns.filter((r) => r < 0).length
  const percent = (value: number): string => `${fixed2(value)}%`
  return {
    period: points.length ? `${points[0].date} 至 ${points[points.length - 1].date}` : '',
    totalReturn: percent(returns.reduce((sum, r) => sum + r, 0)),
    avgReturn: percent(average(returns)),
    avgDrawdown: percent(average(points.map((p) => p.maxDrawdown))),
    avgWinRate: percent(average(points.map((p) => p.winRate))),
    recordsLine: `${points.length}条（盈${profitable}条，亏${losing}条）`,
    topStocks: topStocks(entries.map(({ record }) => record)),
    points,
  }
}
