import { afterEach, describe, expect, it, vi } from 'vitest'
import type { Bar } from '../../chart/bar'
import { convertToMonthlyData } from '../../chart/monthly-bars'
import { convertToWeeklyData } from '../../chart/weekly-bars'
import { dayBar } from './fixtures'

// January 2024 starts on a Monday: 0101 Mon … 0105 Fri, 0106 Sat, 0107 Sun, 0108 Mon.
const days = (...dates: string[]): Bar[] => dates.map((d) => dayBar(d))
const nanBar = (date: string): Bar => [date, 1, NaN, 1, 1, 100]
const week = (first: string, last: string, bars: readonly Bar[]): Bar => {
  const group = bars.filter((b) => b[0] >= first && b[0] <= last)
  return [last, group[0][1], group[group.length - 1][2], Math.min(...group.map((b) => b[3])), Math.max(...group.map((b) => b[4])), group.reduce((s, b) => s + b[5], 0)]
}

afterEach(() => {
  vi.restoreAllMocks()
  vi.useRealTimers()
})

describe('weekly bars', () => {
  it.each([
    ['a full week gives one bar dated Friday', ['20240101', '20240102', '20240103', '20240104', '20240105'], [['20240101', '20240105']]],
    ['a mid-week holiday splits the week', ['20240101', '20240102', '20240104', '20240105'], [['20240101', '20240102'], ['20240104', '20240105']]],
    ['a Friday always ends a week', ['20240105', '20240108', '20240109'], [['20240105', '20240105'], ['20240108', '20240109']]],
    ['a series ending on Wednesday ends with that Wednesday', ['20240108', '20240109', '20240110'], [['20240108', '20240110']]],
    ['Thursday then the Friday of a later week stay together', ['20240104', '20240112'], [['20240104', '20240112']]],
    ['Monday after Friday starts a new week', ['20240104', '20240105', '20240108'], [['20240104', '20240105'], ['20240108', '20240108']]],
  ])('%s', (_, dates, groups) => {
    const bars = days(...dates)
    expect(convertToWeeklyData(bars)).toEqual(groups.map(([first, last]) => week(first, last, bars)))
  })

  it('drops weekend bars entirely', () => {
    const weekend: Bar[] = [['20240106', 1, 1, -50, 500, 9999], ['20240107', 1, 1, -50, 500, 9999]]
    const bars = [...days('20240104', '20240105'), ...weekend, ...days('20240108')]
    const weekdaysOnly = days('20240104', '20240105', '20240108')
    expect(convertToWeeklyData(bars)).toEqual([week('20240104', '20240105', weekdaysOnly), week('20240108', '20240108', weekdaysOnly)])
  })

  it('drops a bar with a NaN value from its week but not from the daily series', () => {
    const bars = [dayBar('20240101'), nanBar('20240102'), dayBar('20240103')]
    expect(convertToWeeklyData(bars)).toEqual([week('20240101', '20240103', [bars[0], bars[2]])])
    expect(bars).toHaveLength(3)
  })

  it('keeps a week without a valid bar open, so the following bars join it', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    // Monday is NaN and Tuesday a holiday: the Monday group closes empty and stays open.
    const bars = [nanBar('20240101'), ...days('20240103', '20240104', '20240105')]
    expect(convertToWeeklyData(bars)).toEqual([week('20240103', '20240105', bars.slice(1))])
    expect(warn).toHaveBeenCalledWith('No valid data in weekData:', [bars[0]])
  })

  it.each([[[]], [null]])('logs and returns nothing for %j', (input) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    expect(convertToWeeklyData(input as unknown as Bar[])).toEqual([])
    expect(warn).toHaveBeenCalledWith('Invalid or empty data provided for conversion.')
  })

  it('reads a date it cannot parse as today', () => {
    vi.useFakeTimers()
    vi.setSystemTime(new Date(2024, 0, 10, 12)) // a Wednesday
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    // "bad" counts as a Wednesday: after Tuesday it continues the week, and Thursday follows it.
    const bars: Bar[] = [dayBar('20240109'), ['bad', 5, 6, 4, 7, 100], dayBar('20240111')]
    const [only] = convertToWeeklyData(bars)
    expect(only).toEqual(['20240111', 9, 11.5, 4, 12, 300])
    expect(warn).toHaveBeenCalledWith('Invalid date string:', 'bad')
  })

  it('does not change its input', () => {
    const bars = days('20240101', '20240102')
    const copy = structuredClone(bars)
    convertToWeeklyData(bars)
    expect(bars).toEqual(copy)
  })
})

function weekdaysBetween(first: Date, last: Date): string[] {
  const dates: string[] = []
  for (const d = new Date(first); d <= last; d.setDate(d.getDate() + 1)) {
    if (d.getDay() === 0 || d.getDay() === 6) continue
    dates.push(`${d.getFullYear()}${String(d.getMonth() + 1).padStart(2, '0')}${String(d.getDate()).padStart(2, '0')}`)
  }
  return dates
}

describe('monthly bars', () => {
  it('gives partial months at both ends, dated with their last trading day', () => {
    // 15 January 2025 is a Wednesday and 10 March 2025 a Monday.
    const bars = days(...weekdaysBetween(new Date(2025, 0, 15), new Date(2025, 2, 10)))
    const months = convertToMonthlyData(bars)
    expect(months.map((m) => m[0])).toEqual(['20250131', '20250228', '20250310'])
    expect(months[0]).toEqual(week('20250115', '20250131', bars))
    expect(months[2]).toEqual(week('20250303', '20250310', bars))
  })

  it('drops NaN bars and emits nothing for a month without a valid bar', () => {
    const bars = [dayBar('20240130'), nanBar('20240131'), nanBar('20240201'), dayBar('20240301')]
    expect(convertToMonthlyData(bars)).toEqual([week('20240130', '20240130', bars), week('20240301', '20240301', bars)])
  })

  it('groups months in order of first appearance', () => {
    const bars = days('20240201', '20240105', '20240202')
    expect(convertToMonthlyData(bars).map((m) => m[0])).toEqual(['20240202', '20240105'])
  })

  it('returns nothing for an empty series', () => {
    expect(convertToMonthlyData([])).toEqual([])
  })
})
