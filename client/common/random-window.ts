// A random historical window of N months between the earliest training date and today.
import { ftime } from './dates'
import { addMonths, EARLIEST_DATE, parseDashed, type DateWindow } from './months'

/** Start uniformly between the earliest date and today − N months; end = start + N months. */
export function randomWindow(months: number, now: Date = new Date(), random: () => number = Math.random): DateWindow {
  const lower = parseDashed(EARLIEST_DATE).getTime()
  const upper = Math.max(lower, addMonths(now, -months).getTime())
  const start = new Date(lower + random() * (upper - lower))
  return { startDate: ftime(start), endDate: ftime(addMonths(start, months)) }
}
