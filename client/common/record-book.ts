// The record book "allResults": completion date → that day's records, oldest first. Pure
// functions; each returns a new book and leaves its argument alone.

import { ftime, yearsBefore } from './dates'
import type { RecordBook, ResultRecord } from './record-types'

export const MAX_RECORDS_PER_DAY = 1000
export const MAX_RECORDS = 3000
export const KEEP_YEARS = 3

function isRecordObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value)
}

// A stored book of any shape: a day holding one record instead of a list is wrapped, as the
// synchronisation does; values that are no records at all are left out.
export function toRecordBook(value: unknown): RecordBook {
  const book: RecordBook = {}
  if (!isRecordObject(value)) return book
  for (const [day, records] of Object.entries(value)) {
    if (Array.isArray(records)) book[day] = records as ResultRecord[]
    else if (isRecordObject(records)) book[day] = [records as unknown as ResultRecord]
  }
  return book
}

// Appends to the day's list; a full day drops its oldest records first.
export function fileRecord(book: RecordBook, day: string, record: ResultRecord): RecordBook {
  const list = [...(book[day] ?? [])]
  if (list.length >= MAX_RECORDS_PER_DAY) list.splice(0, list.length - MAX_RECORDS_PER_DAY + 1)
  list.push(record)
  return { ...book, [day]: list }
}

// Drops days older than three years, then the oldest records beyond 3,000 in all.
export function trimOldRecords(book: RecordBook, today: Date = new Date()): RecordBook {
  const cutoff = ftime(yearsBefore(today, KEEP_YEARS))
  const days = Object.keys(book)
    .filter((day) => day >= cutoff)
    .sort()
  let excess = days.reduce((total, day) => total + book[day].length, 0) - MAX_RECORDS
  const trimmed: RecordBook = {}
  for (const day of days) {
    const list = book[day]
    if (excess <= 0) trimmed[day] = list
    else if (list.length <= excess) excess -= list.length
    else {
      trimmed[day] = list.slice(excess)
      excess = 0
    }
  }
  return trimmed
}

// The earliest non-empty day's first record carries a user id: the signed-in user's book has
// arrived from the service.
export function bookHasOwner(book: RecordBook): boolean {
  const day = Object.keys(book)
    .sort()
    .find((d) => book[d].length > 0)
  return day !== undefined && Boolean(book[day][0]?.openid)
}

// Puts the signed-in user's id on a record already in the book (same session_id), or files it
// under the day when the book lacks it.
export function refileWithOwner(book: RecordBook, day: string, record: ResultRecord): RecordBook {
  for (const [d, list] of Object.entries(book)) {
    if (!record.session_id) break
    const at = list.findIndex((r) => r?.session_id === record.session_id)
    if (at >= 0) return { ...book, [d]: list.map((r, i) => (i === at ? record : r)) }
  }
  return fileRecord(book, day, record)
}
