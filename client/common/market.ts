// The price a trade settles at: the close of the newest bar on the chart.

import { CLOSE, DATE, type Bar } from '../chart/bar'
import { getPercent, limitPrices, type LimitPrices } from './price-limits'

export const DATA_ERROR_TEXT = '数据异常，请检查'

// Where a run stands: the bars on the chart, the start bar's index and the steps taken.
export interface ChartPosition {
  chartData: Bar[]
  startIndex: number
  currentIndex: number
}

// What an order needs to know about the current bar.
export interface TradeMarket {
  bar: Bar | undefined
  date: string
  // 0 when there is no valid current bar; no order is accepted then.
  price: number
  limits: LimitPrices | null
}

export type Toast = (text: string) => void

function barAt(run: ChartPosition, index: number): Bar | undefined {
  const bar = run.chartData[index]
  return Array.isArray(bar) && bar.length >= 5 ? bar : undefined
}

// Close of the newest bar, or 0 with the data-error toast when that bar is missing.
export function getCurrentPrice(run: ChartPosition, toast?: Toast): number {
  const bar = barAt(run, run.startIndex + run.currentIndex)
  if (!bar) {
    toast?.(DATA_ERROR_TEXT)
    return 0
  }
  return Number(bar[CLOSE])
}

export function marketAt(run: ChartPosition, stockCode: string, stockName: string, toast?: Toast): TradeMarket {
  const index = run.startIndex + run.currentIndex
  const bar = barAt(run, index)
  const previous = barAt(run, index - 1)
  return {
    bar,
    date: bar ? String(bar[DATE]) : '',
    price: getCurrentPrice(run, toast),
    limits: limitPrices(previous ? Number(previous[CLOSE]) : undefined, getPercent(stockCode, stockName)),
  }
}
