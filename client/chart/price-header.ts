// The price header above the chart: the newest bar's prices and its change against the bar before.
import type { Bar } from './bar'
import { CLOSE, HIGH, LOW, OPEN } from './bar'

export interface PriceHeader {
  closingPrice: number
  openPrice: number
  highPrice: number
  lowPrice: number
  changeRate: string
  changeAmount: string
  amplitude: string
}

// What the header shows before the first bars arrive.
export const emptyHeader = (): PriceHeader => ({ closingPrice: 0, openPrice: 0, highPrice: 0, lowPrice: 0, changeRate: '0.00', changeAmount: '0.00', amplitude: '0.00' })

// Two decimals; a value that rounds to zero reads "0.00", never "-0.00".
function twoDecimals(value: number): string {
  const text = value.toFixed(2)
  return Number(text) === 0 ? '0.00' : text
}

// A percentage of the previous close; without a usable previous close there is nothing to compare.
function percentOf(amount: number, base: number): string {
  return base > 0 && Number.isFinite(amount) ? twoDecimals((amount / base) * 100) : '0.00'
}

// Null with fewer than two bars: the header keeps what it shows.
export function headerFigures(bars: readonly Bar[]): PriceHeader | null {
  if (bars.length < 2) return null
  const last = bars[bars.length - 1]
  const previousClose = bars[bars.length - 2][CLOSE]
  const change = last[CLOSE] - previousClose
  return {
    closingPrice: last[CLOSE],
    openPrice: last[OPEN],
    highPrice: last[HIGH],
    lowPrice: last[LOW],
    changeRate: percentOf(change, previousClose),
    changeAmount: Number.isFinite(change) ? twoDecimals(change) : '0.00',
    amplitude: percentOf(last[HIGH] - last[LOW], previousClose),
  }
}

export function initHeader(page: PriceHeader, bars: readonly Bar[]): void {
  const figures = headerFigures(bars)
  if (figures !== null) Object.assign(page, figures)
}

export const isRising = (changeRate: string | number): boolean => Number(changeRate) >= 0

// "▲ 0.12 1.23%", or "▼ …" when falling.
export function changeLine(header: Pick<PriceHeader, 'changeRate' | 'changeAmount'>): string {
  return `${isRising(header.changeRate) ? '▲' : '▼'} ${header.changeAmount} ${header.changeRate}%`
}
