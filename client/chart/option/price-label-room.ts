// The price pane's room for its value labels, fixed per drawn series: measuring the labels on every
// update (what `containLabel` does) costs a step more than the room ever changes.
import type { Bar } from '../bar'
import { HIGH, LOW } from '../bar'

// The value axis adds headroom above the highest bar and rounds its outer ticks outwards; this much of
// the price range on either side covers the outermost tick at any zoom.
const TICK_REACH = 0.3
// ECharts' default gap between a value axis and its labels.
export const LABEL_MARGIN = 8
export const PRICE_LABEL_FONT = '10px sans-serif'

const withCommas = (whole: number): string => String(whole).replace(/\B(?=(\d{3})+(?!\d))/g, ',')

// The price label of a tick near `value`, as the axis writes it, with the two decimals of the finest
// interval a price pane shows: the widest text such a tick can have.
function tickLabel(value: number): string {
  const whole = Math.floor(Math.abs(value))
  return `${value < 0 ? '-' : ''}${withCommas(whole)}.00`
}

// The widest label the price axis can show for prices between `lowest` and `highest`.
export function widestPriceLabel(lowest: number, highest: number): string {
  if (!Number.isFinite(lowest) || !Number.isFinite(highest) || highest < lowest) return '0.00'
  const reach = (highest - lowest) * TICK_REACH
  const top = tickLabel(highest + reach)
  const bottom = tickLabel(lowest - reach)
  return bottom.length > top.length ? bottom : top
}

export interface PriceRange {
  lowest: number
  highest: number
}

export function priceRange(bars: readonly Bar[]): PriceRange {
  let lowest = Infinity
  let highest = -Infinity
  for (const bar of bars) {
    if (bar[LOW] < lowest) lowest = bar[LOW]
    if (bar[HIGH] > highest) highest = bar[HIGH]
  }
  return { lowest, highest }
}

// Pixels kept right of the price pane for the labels, given a way to measure a label's width.
export function priceLabelRoom({ lowest, highest }: PriceRange, measure: (text: string) => number): number {
  return Math.ceil(LABEL_MARGIN + measure(widestPriceLabel(lowest, highest)))
}
