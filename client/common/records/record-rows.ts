// The rows of the records list: built from the record book, sorted by a header, paged by ten and
// filtered by completion date.
import { ftime } from '../dates'
import type { RecordBook, ResultRecord } from '../record-types'

export interface RecordRow {
  index: number
  date: string
  stock: string
  returnRate: number
  session_id: string
  /** The date key again, to find the record behind the row. */
  rawDate: string
}

/** A record with the day it is filed under. */
export interface DatedRecord {
  date: string
  record: ResultRecord
}

export type SortField = 'index' | 'date' | 'stock' | 'returnRate'
export type SortOrder = 'asc' | 'desc'

export const PAGE_SIZE = 10
const UNKNOWN_STOCK = '未知'
const NO_DATE = '-'

/** Book order: days ascending, each day's list as filed. */
export function bookEntries(book: RecordBook): DatedRecord[] {
  return Object.keys(book)
    .sort()
    .flatMap((date) => book[date].map((record) => ({ date, record })))
}

export function stockText(record: Partial<ResultRecord>): string {
  return `${record.stockName || UNKNOWN_STOCK} (${record.startDate || NO_DATE}-${record.endDate || NO_DATE})`
}

/** Rows numbered from 1 in the order given. */
export function recordRows(entries: readonly DatedRecord[]): RecordRow[] {
  return entries.map(({ date, record }, i) => ({
    index: i + 1,
    date,
    stock: stockText(record),
    returnRate: record.totalReturnRate,
    session_id: record.session_id,
    rawDate: date,
  }))
}

/** A header tap: descending only when the same column was ascending. */
export function nextSortOrder(activeField: SortField, activeOrder: SortOrder, tapped: SortField): SortOrder {
  return tapped === activeField && activeOrder === 'asc' ? 'desc' : 'asc'
}

function compareValues(a: unknown, b: unknown): number {
  if (typeof a === 'number' && typeof b === 'number') return a - b
  return String(a ?? '').localeCompare(String(b ?? ''))
}

export function sortRows(rows: readonly RecordRow[], field: SortField, order: SortOrder): RecordRow[] {
  const sign = order === 'asc' ? 1 : -1
  return [...rows].sort((a, b) => sign * compareValues(a[field], b[field]))
}

export function totalPages(rowCount: number): number {
  return Math.max(1, Math.ceil(rowCount / PAGE_SIZE))
}

/** The page after a step of `delta`, held between the first and the last page. */
export function turnPage(currentPage: number, delta: number, pages: number): number {
  return Math.min(pages, Math.max(1, currentPage + delta))
}

export function pageRows(rows: readonly RecordRow[], page: number): RecordRow[] {
  return rows.slice((page - 1) * PAGE_SIZE, page * PAGE_SIZE)
}

/** A picker value YYYY-MM-DD as a date key YYYYMMDD. */
const dayKey = (pickerDate: string): string => pickerDate.replaceAll('-', '')

/**
 * Records completed between the picker dates, both inclusive. Without a start date there is no
 * lower bound; without an end date the range ends today. Date keys and picker values are both
 * calendar days, so comparing their 8-digit forms compares the days.
 */
export function filterByDate(
  entries: readonly DatedRecord[],
  startDate: string,
  endDate: string,
  today: Date = new Date(),
): DatedRecord[] {
  const from = startDate ? dayKey(startDate) : ''
  const to = endDate ? dayKey(endDate) : ftime(today)
  return entries.filter(({ date }) => date >= from && date <= to)
}

/** The mark of a header: the direction on the active column, "⇅" on the others. */
export function sortMark(field: SortField, activeField: SortField, activeOrder: SortOrder): string {
  if (field !== activeField) return '⇅'
  return activeOrder === 'asc' ? '↑' : '↓'
}

/** The record a row stands for, or the message why it cannot be found. */
export type ReviewLookup = { record: ResultRecord } | { failure: '未找到对应记录' | '数据异常，请重试' | '未找到详细记录' }

export function reviewLookup(book: RecordBook, rows: readonly RecordRow[], index: number): ReviewLookup {
  const row = rows.find((r) => r.index === index)
  if (!row) return { failure: '未找到对应记录' }
  const day: unknown = book[row.rawDate]
  if (!Array.isArray(day)) return { failure: '数据异常，请重试' }
  const record = (day as ResultRecord[]).find((r) => r?.session_id === row.session_id)
  return record ? { record } : { failure: '未找到详细记录' }
}
