// One weekly or monthly bar from a run of daily bars.
import type { Bar } from './bar'

export function hasNaN(bar: Bar): boolean {
  for (let i = 1; i < 6; i++) if (Number.isNaN(bar[i])) return true
  return false
}

// Date and close of the last bar, open of the first, the extremes and the summed volume.
export function mergeBars(group: readonly Bar[]): Bar {
  const first = group[0]
  const last = group[group.length - 1]
  let low = first[3]
  let high = first[4]
  let volume = 0
  for (const bar of group) {
    if (bar[3] < low) low = bar[3]
    if (bar[4] > high) high = bar[4]
    volume += bar[5]
  }
  return [last[0], first[1], last[2], low, high, volume]
}
