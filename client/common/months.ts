// Training windows in calendar months. Pickers speak YYYY-MM-DD, the chart page 8-digit YYYYMMDD.
import { ftime } from './dates'

/** Nothing older than this is offered for training. */
export const EARLIEST_DATE = '2006-01-01'

/**
 * The same day of the month N months later (N < 0: earlier). A day the target month lacks rolls
 * over into the following month: 31 March minus one month is 2 March in a leap year, else 3 March.
 */
export function addMonths(date: Date, months: number): Date {
  const moved = new Date(date.getTime())
  moved.setMonth(moved.getMonth() + months)
  return moved
}

export function toDashed(date: Date): string {
  const compact = ftime(date)
  return `${compact.slice(0, 4)}-${compact.slice(4, 6)}-${compact.slice(6, 8)}`
}

/** "2024-03-01" → "20240301"; anything else → "". */
export function dashedToCompact(text: string): string {
  return /^\d{4}-\d{2}-\d{2}$/.test(text) ? text.replace(/-/g, '') : ''
}

/** A local-midnight date from "YYYY-MM-DD". */
export function parseDashed(text: string): Date {
  const [y, m, d] = text.split('-').map(Number)
  const date = new Date(2000, 0, 1)
  date.setFullYear(y, m - 1, d)
  return date
}

/** Start and end of a window, both dashed or both 8-digit. */
export interface DateWindow {
  startDate: string
  endDate: string
}

/** The last N months up to today, as the quick choices give them. */
export function recentMonths(months: number, today: Date = new Date()): DateWindow {
  return { startDate: toDashed(addMonths(today, -months)), endDate: toDashed(today) }
}

/** A picked start date, never before the earliest date offered. */
export function clampStart(dashed: string): string {
  return dashed < EARLIEST_DATE ? EARLIEST_DATE : dashed
}

/** The window as 8-digit dates; null when a date is missing or the range runs backwards. */
export function compactWindow(window: DateWindow): DateWindow | null {
  const startDate = dashedToCompact(window.startDate)
  const endDate = dashedToCompact(window.endDate)
  return startDate && endDate && startDate <= endDate ? { startDate, endDate } : null
}
