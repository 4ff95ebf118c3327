// Training windows against the service's data: a window ends no later than the last day with bars,
// so that data which ends in the past still gives whole windows.
import { ftime } from './dates'
import { parseDashed, recentMonths, toDashed, type DateWindow } from './months'

/** "20220114" → that day at local midnight; null for anything else. */
export function parseCompact(compact: string): Date | null {
  if (!/^\d{8}$/.test(compact)) return null
  const date = parseDashed(`${compact.slice(0, 4)}-${compact.slice(4, 6)}-${compact.slice(6, 8)}`)
  return ftime(date) === compact ? date : null
}

/** The day windows end on: the data's last day when that is before today, else today. */
export function lastWindowDay(dataEnd: string, today: Date = new Date()): Date {
  const end = parseCompact(dataEnd)
  return end && ftime(end) < ftime(today) ? end : today
}

/** The last N months up to the last window day (YYYY-MM-DD), as the quick choices give them. */
export function recentDataMonths(months: number, dataEnd: string, today: Date = new Date()): DateWindow {
  return recentMonths(months, lastWindowDay(dataEnd, today))
}

export type WindowFit = { ok: true; window: DateWindow } | { ok: false; message: string }

/**
 * A picked window (YYYY-MM-DD) fitted to the data: an end after the data's last day moves back to
 * it; a start after it cannot fit and is refused with a message naming that day.
 */
export function fitToData(window: DateWindow, dataEnd: string): WindowFit {
  const end = parseCompact(dataEnd)
  if (!end) return { ok: true, window: { ...window } }
  const last = toDashed(end)
  if (window.startDate > last) return { ok: false, message: `行情数据截至${last}，请选择更早的开始时间` }
  return { ok: true, window: { startDate: window.startDate, endDate: window.endDate > last ? last : window.endDate } }
}
