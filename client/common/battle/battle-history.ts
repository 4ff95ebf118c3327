// The battle history: rows as the service sends them, the local record each may be reviewed with,
// the statistics, sorting and paging.

import { toNumber } from '../numbers'
import type { RecordBook, ResultRecord } from '../record-types'

export interface HistoryRow {
  date: string
  opponent: string
  result: string
  myRate: number
  opponentRate: number
  stockName: string
  stockCode: string
  start_date: string
  end_date: string
  other: string
  reviewDetail: ResultRecord | null
  hasReview: boolean
}

export type SortKey = 'date' | 'opponent' | 'result' | 'myRate'
export interface SortState {
  key: SortKey
  ascending: boolean
}

export const WIN = '胜'
export const PAGE_SIZE = 10
const RATE_TOLERANCE = 0.001

const text = (value: unknown): string => (value === undefined || value === null ? '' : String(value))
const noDashes = (value: unknown): string => text(value).replace(/-/g, '')

// Every list value of the record book, all dates together.
export function allLocalRecords(book: RecordBook | unknown): ResultRecord[] {
  if (!book || typeof book !== 'object') return []
  return Object.values(book as Record<string, unknown>).flatMap((list) => (Array.isArray(list) ? (list as ResultRecord[]) : []))
}

// The first local record of the same stock and window whose return matches the row's own.
export function findReview(row: Pick<HistoryRow, 'stockName' | 'start_date' | 'end_date' | 'myRate'>, records: readonly ResultRecord[]): ResultRecord | null {
  return (
    records.find(
      (r) =>
        r &&
        r.stockName === row.stockName &&
        noDashes(r.startDate) === noDashes(row.start_date) &&
        noDashes(r.endDate) === noDashes(row.end_date) &&
        Math.abs(toNumber(r.totalReturnRate) - row.myRate) < RATE_TOLERANCE,
    ) ?? null
  )
}

// A row as the page keeps it; a battle the opponent left ("退出") is never reviewed.
export function readHistoryRow(raw: unknown, records: readonly ResultRecord[]): HistoryRow {
  const r = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>
  const row = {
    date: text(r.date).replace(/-/g, '/'),
    opponent: text(r.opponent),
    result: text(r.result),
    myRate: toNumber(r.myRate),
    opponentRate: toNumber(r.opponentRate),
    stockName: text(r.stockName),
    stockCode: text(r.stockCode),
    start_date: noDashes(r.start_date),
    end_date: noDashes(r.end_date),
    other: text(r.other),
  }
  const reviewDetail = findReview(row, records)
  return { ...row, reviewDetail, hasReview: reviewDetail !== null && !row.other.includes('退出') }
}

const dateValue = (date: string): number => {
  const t = Date.parse(date)
  return Number.isNaN(t) ? 0 : t
}

export function compareRows(a: HistoryRow, b: HistoryRow, sort: SortState): number {
  let order: number
  switch (sort.key) {
    case 'date':
      order = dateValue(a.date) - dateValue(b.date)
      break
    case 'myRate':
      order = a.myRate - b.myRate
      break
    case 'result':
      // Ascending puts wins first.
      order = Number(b.result === WIN) - Number(a.result === WIN)
      break
    default:
      order = a.opponent.localeCompare(b.opponent, 'zh')
  }
  return sort.ascending ? order : -order
}

export const sortRows = (rows: readonly HistoryRow[], sort: SortState): HistoryRow[] => [...rows].sort((a, b) => compareRows(a, b, sort))

export const NEWEST_FIRST: SortState = { key: 'date', ascending: false }

// A different column, or one sorted descending, sorts ascending; otherwise descending.
export function nextSort(current: SortState, key: SortKey): SortState {
  return { key, ascending: current.key !== key || !current.ascending }
}

export function sortMark(current: SortState, key: SortKey): string {
  if (current.key !== key) return '⇅'
  return current.ascending ? '↑' : '↓'
}

export interface HistoryStats {
  total: number
  winRate: string
  longestStreak: number
}

// Over the rows newest first.
export function historyStats(rows: readonly HistoryRow[]): HistoryStats {
  let wins = 0
  let streak = 0
  let longest = 0
  for (const row of rows) {
    if (row.result === WIN) {
      wins++
      streak++
      longest = Math.max(longest, streak)
    } else streak = 0
  }
  return { total: rows.length, winRate: `${rows.length ? Math.round((wins / rows.length) * 100) : 0}%`, longestStreak: longest }
}

export const pageCount = (rows: number): number => Math.max(1, Math.ceil(rows / PAGE_SIZE))
export const pageRows = <T>(rows: readonly T[], page: number): T[] => rows.slice((page - 1) * PAGE_SIZE, page * PAGE_SIZE)
export const pageLabel = (page: number, pages: number): string => `第 ${page} / ${pages} 页`

// "匿名高手" for no name; the first four characters and "..." for a longer one.
export function opponentLabel(name: string): string {
  const chars = Array.from(name)
  if (chars.length === 0) return '匿名高手'
  return chars.length > 4 ? `${chars.slice(0, 4).join('')}...` : name
}
