// The arrow drawn on the candlestick pane for each trade of a training run.

import { DATE, HIGH, LOW, type Bar } from '../chart/bar'
import { BUY, type Transaction } from './record-types'

export type ChartLayout = 'portrait' | 'landscape'

export interface TradeMark {
  coord: [string, number]
  name: string
  value: string
  symbol: 'arrow'
  symbolRotate: number
  symbolOffset: [number, number]
  symbolSize?: number
  label: { show: true; position: 'top' | 'bottom'; formatter: string }
  itemStyle: { color: string }
}

const RISE_COLOUR = '#ef232a'
const FALL_COLOUR = '#14b143'

// A buy points up from below the bar's low, a sale down from above its high; the label is
// "B" or "S" with the position in percent unless the page names it (a race's closing sale).
export function tradeMark(trade: Transaction, bar: Bar, layout: ChartLayout, named?: string): TradeMark {
  const buy = trade.action === BUY
  const name = named ?? (buy ? 'B' : 'S') + Math.round(100 * Number(trade.ratio))
  const offset = layout === 'landscape' ? 6 : 10
  return {
    coord: [String(bar[DATE]), Number(buy ? bar[LOW] : bar[HIGH])],
    name,
    value: name,
    symbol: 'arrow',
    symbolRotate: buy ? 0 : 180,
    symbolOffset: [0, buy ? offset : -offset],
    ...(layout === 'landscape' ? { symbolSize: 18 } : {}),
    label: { show: true, position: buy ? 'bottom' : 'top', formatter: name },
    itemStyle: { color: buy ? RISE_COLOUR : FALL_COLOUR },
  }
}
