// One daily (or weekly, monthly) bar: date YYYYMMDD, open, close, low, high, volume.
// The order is the candlestick order of the chart view, not open-high-low-close.
export type Bar = [date: string, open: number, close: number, low: number, high: number, volume: number]

export const DATE = 0
export const OPEN = 1
export const CLOSE = 2
export const LOW = 3
export const HIGH = 4
export const VOLUME = 5
