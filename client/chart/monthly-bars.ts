// Daily bars → monthly bars, grouped by year and month in order of first appearance.
import type { Bar } from './bar'
import { hasNaN, mergeBars } from './bar-group'

export function convertToMonthlyData(bars: readonly Bar[]): Bar[] {
  if (!Array.isArray(bars) || bars.length === 0) return []
  const months = new Map<string, Bar[]>()
  for (const bar of bars) {
    const key = String(bar[0]).slice(0, 6)
    let group = months.get(key)
    if (group === undefined) months.set(key, (group = []))
    if (!hasNaN(bar)) group.push(bar)
  }
  const result: Bar[] = []
  for (const group of months.values()) if (group.length > 0) result.push(mergeBars(group))
  return result
}
