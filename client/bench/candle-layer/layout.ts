// Where things stand in the candle pane: which bars are visible, the price scale (ticks as the value
// axis rounds them), price -> y and bar index -> x, and which bars carry a date label. Plain numbers
// only, so that the drawing code does no arithmetic of its own.

export interface Box {
  left: number
  top: number
  width: number
  height: number
}

// Bars first .. first + count - 1 of the series.
export interface BarWindow {
  first: number
  count: number
}

export interface PriceScale {
  min: number
  max: number
  interval: number
  // Decimals of the tick labels.
  decimals: number
  ticks: number[]
}

// The last `width` bars of `total`: the training chart keeps its window's width and its right end.
export function lastBars(total: number, width: number): BarWindow {
  const count = Math.max(0, Math.min(total, width))
  return { first: total - count, count }
}

// The round step (1, 2, 3 or 5 times a power of ten) closest to `rough`.
export function niceInterval(rough: number): number {
  const exponent = Math.floor(Math.log10(rough))
  const power = 10 ** exponent
  const f = rough / power
  const nice = f < 1.5 ? 1 : f < 2.5 ? 2 : f < 4 ? 3 : f < 7 ? 5 : 10
  // Power 10 ** exponent in decimal arithmetic, so that 0.1 * 3 stays 0.3.
  return Number((nice * power).toFixed(Math.max(0, -exponent)))
}

// The value axis over prices from `low` to `high`: 10 % headroom on top, about `splitNumber` steps,
// the ends rounded outwards to whole steps.
export function priceScale(low: number, high: number, splitNumber = 5, headroom = 0.1): PriceScale {
  if (!Number.isFinite(low) || !Number.isFinite(high) || high < low) return priceScale(0, 1, splitNumber, headroom)
  // A flat window still gets a scale around its price.
  const flat = high === low
  const span = flat ? Math.abs(low) * 0.2 || 1 : high - low
  const bottom = flat ? low - span / 2 : low
  const top = flat ? high + span / 2 : high + span * headroom
  const interval = niceInterval((top - bottom) / splitNumber)
  const decimals = Math.max(0, -Math.floor(Math.log10(interval)))
  const round = (x: number) => Number(x.toFixed(decimals))
  // A price on a tick stays on it, whatever the division's last binary digit.
  const min = round(Math.floor(bottom / interval + 1e-9) * interval)
  const max = round(Math.ceil(top / interval - 1e-9) * interval)
  const ticks: number[] = []
  for (let k = 0; min + k * interval <= max + interval / 1e6; k++) ticks.push(round(min + k * interval))
  return { min, max, interval, decimals, ticks }
}

export const sameScale = (a: PriceScale, b: PriceScale): boolean => a.min === b.min && a.max === b.max && a.interval === b.interval

export const priceToY = (price: number, scale: PriceScale, box: Box): number =>
  box.top + ((scale.max - price) / (scale.max - scale.min)) * box.height

// Whole-pixel bands, so that one step moves every bar by exactly one band (a cached bitmap can be
// shifted without resampling); the pixels left over stay empty on the left.
export function bandWidth(box: Box, window: BarWindow): number {
  return window.count === 0 ? 0 : Math.max(1, Math.floor(box.width / window.count))
}

// Centre of bar `index`.
export function indexToX(index: number, window: BarWindow, box: Box): number {
  const band = bandWidth(box, window)
  const spare = box.width - band * window.count
  return box.left + spare + (index - window.first + 0.5) * band
}

// Bars that carry a date label: every k-th bar of the whole series (so labels travel with their bars
// as the window moves), k such that labels stand at least `gap` pixels apart.
export function dateLabelIndexes(window: BarWindow, band: number, gap: number): number[] {
  if (window.count === 0 || band <= 0) return []
  const every = Math.max(1, Math.ceil(gap / band))
  const indexes: number[] = []
  for (let i = Math.ceil(window.first / every) * every; i < window.first + window.count; i += every) indexes.push(i)
  return indexes
}

// "20240105" -> "2024-01-05".
export const dateLabel = (date: string): string => `${date.slice(0, 4)}-${date.slice(4, 6)}-${date.slice(6, 8)}`
