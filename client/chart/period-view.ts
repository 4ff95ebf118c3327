// The chart's period views: daily bars, or the weekly and monthly bars made from them, with the marks
// moved onto the bars that now hold their days.
import type { Bar } from './bar'
import { DATE } from './bar'
import { convertToMonthlyData } from './monthly-bars'
import type { ChartMark } from './option/marks'
import { convertToWeeklyData } from './weekly-bars'
import type { Span } from './zoom'

export type Period = 'day' | 'week' | 'month'

export const PERIODS: readonly Period[] = ['day', 'week', 'month']

export const isPeriod = (value: unknown): value is Period => value === 'day' || value === 'week' || value === 'month'

export function periodBars(daily: readonly Bar[], period: Period): Bar[] {
  if (period === 'week') return convertToWeeklyData(daily)
  if (period === 'month') return convertToMonthlyData(daily)
  return [...daily]
}

// Daily bars show the newest quarter; the fewer weekly and monthly bars are shown almost whole.
export function periodZoom(period: Period): Span {
  return period === 'day' ? { start: 75, end: 100 } : { start: 1, end: 100 }
}

// Dates as their first eight digits, so "2024-03-06" and "20240306" compare alike.
const dateKey = (date: unknown): string => String(date).replace(/[-/]/g, '').slice(0, 8)

// A weekly or monthly bar carries the date of its last day: a mark goes to the first bar dated on or
// after its own date (the last bar when none is), at the price it had.
export function moveMarksToPeriod(marks: readonly ChartMark[], bars: readonly Bar[], period: Period): ChartMark[] {
  if (period === 'day' || bars.length === 0) return marks.map((mark) => ({ ...mark }))
  const keys = bars.map((bar) => dateKey(bar[DATE]))
  return marks.map((mark) => {
    const date = mark.coord?.[0]
    if (date === undefined || date === null || date === '') return { ...mark }
    const key = dateKey(date)
    const index = keys.findIndex((k) => k >= key)
    const target = bars[index === -1 ? bars.length - 1 : index]
    return { ...mark, coord: [target[DATE], mark.coord[1]] }
  })
}
