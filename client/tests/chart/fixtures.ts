// Bars for the chart tests.

// Reproducible random daily bars: a random walk of two-decimal prices with flat stretches and repeated
// highs, so that ties, equal extremes and zero changes all occur.
import type { Bar } from '../../chart/bar'

export function seededRandom(seed: number): () => number {
  let a = seed >>> 0
  return () => {
    a = (a + 0x6d2b79f5) >>> 0
    let t = a
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
}

const cents = (x: number): number => Math.round(x * 100) / 100

export function randomBars(count: number, seed: number): Bar[] {
  const random = seededRandom(seed)
  const bars: Bar[] = []
  let close = 10 + random() * 40
  const day = new Date(2010, 0, 4)
  for (let i = 0; i < count; i++) {
    const flat = random() < 0.05
    const open = flat ? close : cents(close * (1 + (random() - 0.5) * 0.04))
    close = flat ? close : Math.max(0.5, cents(open * (1 + (random() - 0.5) * 0.08)))
    const high = cents(Math.max(open, close) * (1 + random() * 0.02))
    const low = cents(Math.min(open, close) * (1 - random() * 0.02))
    const volume = Math.round(1000 + random() * 1e6)
    const date = `${day.getFullYear()}${String(day.getMonth() + 1).padStart(2, '0')}${String(day.getDate()).padStart(2, '0')}`
    bars.push([date, open, close, low, high, volume])
    day.setDate(day.getDate() + (day.getDay() === 5 ? 3 : 1))
  }
  return bars
}

// A bar from close only, for formula tables.
export const closeBar = (close: number, i = 0): Bar => [String(20240101 + i), close, close, close, close, 100]
export const closes = (values: readonly number[]): Bar[] => values.map((c, i) => closeBar(c, i))

// A bar whose prices follow its day of the month, so that merged values show which bars went in.
export function dayBar(date: string, volume = 100): Bar {
  const d = Number(date.slice(6))
  return [date, d, d + 0.5, d - 1, d + 1, volume]
}
