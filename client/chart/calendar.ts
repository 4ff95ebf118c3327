// Bar dates are 8-digit local calendar dates, YYYYMMDD.
import { assert } from './assert'

const EIGHT_DIGITS = /^\d{8}/

export function readLocalDate(text: unknown): Date | null {
  if (typeof text !== 'string' || !EIGHT_DIGITS.test(text)) return null
  const date = new Date(2000, 0, 1)
  // setFullYear keeps years below 100 literal; month and day overflow carry over as in the calendar.
  date.setFullYear(Number(text.slice(0, 4)), Number(text.slice(4, 6)) - 1, Number(text.slice(6, 8)))
  return date
}

export function formatDate(date: Date): string {
  const y = String(date.getFullYear()).padStart(4, '0')
  const m = String(date.getMonth() + 1).padStart(2, '0')
  const d = String(date.getDate()).padStart(2, '0')
  return `${y}${m}${d}`
}

// The calendar day `days` days before `date`; the fetch of a training window starts 180 days early.
export function getDate(date: string, days: number): string {
  const day = readLocalDate(date)
  assert(day !== null, `not a YYYYMMDD date: ${date}`)
  // Calendar arithmetic, not milliseconds: a daylight-saving change must not shift the day.
  day.setDate(day.getDate() - days)
  return formatDate(day)
}
