// Daily bars → weekly bars. A week ends at a Friday, at the series' end, or where the weekdays stop being
// consecutive (a mid-week holiday therefore splits a week in two). Only weekdays are compared, never gaps.
import type { Bar } from './bar'
import { hasNaN, mergeBars } from './bar-group'
import { readLocalDate } from './calendar'

const FRIDAY = 5

function weekdayOf(bar: Bar): number {
  const date = readLocalDate(bar[0])
  if (date !== null) return date.getDay()
  console.warn('Invalid date string:', bar[0])
  return new Date().getDay()
}

const isWeekend = (weekday: number): boolean => weekday === 0 || weekday === 6

export function convertToWeeklyData(bars: readonly Bar[]): Bar[] {
  if (!Array.isArray(bars) || bars.length === 0) {
    console.warn('Invalid or empty data provided for conversion.')
    return []
  }
  const weekdays = bars.map(weekdayOf)
  const weeks: Bar[] = []
  // Weekend bars never join a group, even one kept open because it had no valid bar yet.
  let group: Bar[] = []
  for (let i = 0; i < bars.length; i++) {
    const weekday = weekdays[i]
    if (isWeekend(weekday)) continue
    group.push(bars[i])
    const closes = i === bars.length - 1 || weekday === FRIDAY || weekdays[i + 1] !== (weekday + 1) % 7
    if (!closes) continue
    const valid = group.filter((bar) => !hasNaN(bar))
    if (valid.length === 0) {
      console.warn('No valid data in weekData:', [...group])
      continue
    }
    weeks.push(mergeBars(valid))
    group = []
  }
  return weeks
}
