// Marks drawn on the candlesticks: start marks, trade arrows, player badges.
import { FALL, RISE, START_PIN, START_PIN_BORDER, STEP_START_FILL, STEP_START_LABEL } from './colors'

export interface ChartMark {
  coord: [string, number]
  name: string
  symbol?: string
  symbolSize?: number | [number, number]
  symbolRotate?: number
  symbolOffset?: [number, number]
  value?: number | string
  label?: { show?: boolean; position?: 'top' | 'bottom'; formatter?: string; color?: string; fontSize?: number }
  itemStyle?: { color?: string; borderColor?: string; borderWidth?: number }
}

const START_NAME = '开始'

// At the last bar of a first drawing, at its high.
export function firstDrawStartMark(date: string, high: number, labelSize: number): ChartMark {
  return {
    coord: [date, high],
    name: START_NAME,
    symbol: 'pin',
    symbolSize: 14,
    label: { show: true, position: 'top', color: START_PIN, fontSize: labelSize },
    itemStyle: { color: START_PIN, borderColor: START_PIN_BORDER, borderWidth: 2 },
  }
}

// The small circle a stepping update puts on the start bar.
export function steppingStartMark(date: string, high: number): ChartMark {
  return {
    coord: [date, high],
    name: START_NAME,
    symbol: 'circle',
    symbolSize: 7,
    label: { show: true, position: 'top', color: STEP_START_LABEL, fontSize: 10 },
    itemStyle: { color: STEP_START_FILL, borderColor: RISE, borderWidth: 1 },
  }
}

// After a period switch and on the review page.
export function switchStartMark(date: string, high: number): ChartMark {
  return {
    coord: [date, high],
    name: START_NAME,
    symbol: 'pin',
    symbolSize: 13,
    label: { show: true, position: 'top', color: START_PIN, fontSize: 10 },
    itemStyle: { color: START_PIN },
  }
}

export interface TradeMarkStyle {
  offset?: number
  size?: number
}

// Buy: an arrow under the bar's low pointing up, labelled B and the position ratio in percent.
export function buyMark(date: string, low: number, ratio: number, style: TradeMarkStyle = {}): ChartMark {
  return tradeMark(date, low, `B${Math.round(100 * ratio)}`, 0, style.offset ?? 10, 'bottom', RISE, style.size)
}

// Sell: an arrow above the bar's high pointing down, labelled S and the ratio.
export function sellMark(date: string, high: number, ratio: number, style: TradeMarkStyle = {}): ChartMark {
  return tradeMark(date, high, `S${Math.round(100 * ratio)}`, 180, -(style.offset ?? 10), 'top', FALL, style.size)
}

function tradeMark(date: string, price: number, name: string, rotate: number, offsetY: number, position: 'top' | 'bottom', color: string, size: number | undefined): ChartMark {
  const mark: ChartMark = {
    coord: [date, price],
    name,
    symbol: 'arrow',
    symbolRotate: rotate,
    symbolOffset: [0, offsetY],
    label: { show: true, position, color },
    itemStyle: { color },
  }
  if (size !== undefined) mark.symbolSize = size
  return mark
}

// Room for a label over its mark: the gap and one line of the chart's 12 px text.
const LABEL_SPACE = 20

const sizeOf = (mark: ChartMark, fallback: number): number => {
  const size = mark.symbolSize ?? fallback
  return Array.isArray(size) ? size[1] : size
}

// How far above its price a mark drawn over its bar reaches, its label included, in pixels.
const reachAbove = (mark: ChartMark, fallbackSize: number): number => -(mark.symbolOffset?.[1] ?? 0) + sizeOf(mark, fallbackSize) / 2 + LABEL_SPACE

/**
 * A weekly or monthly bar may hold the start pin and a sale (both drawn above the bar): the pin goes
 * over the highest such mark and its label, so that neither covers the other.
 */
export function liftStartPin(marks: readonly ChartMark[], fallbackSize: number): ChartMark[] {
  return marks.map((mark) => {
    if (mark.name !== START_NAME) return mark
    const above = marks.filter((other) => other !== mark && other.coord[0] === mark.coord[0] && (other.symbolOffset?.[1] ?? 0) < 0)
    if (above.length === 0) return mark
    const price = Math.max(mark.coord[1], ...above.map((other) => other.coord[1]))
    const lift = Math.max(...above.map((other) => reachAbove(other, fallbackSize))) + sizeOf(mark, fallbackSize) / 2
    return { ...mark, coord: [mark.coord[0], price], symbolOffset: [0, -lift] }
  })
}

// A 24 × 24 round badge with one white character ("我" or "他"); pages set its size and offset.
export function playerBadgeImage(action: 'buy' | 'sell', character: string): string {
  const fill = action === 'buy' ? RISE : FALL
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24">` +
    `<circle cx="12" cy="12" r="11" fill="${fill}" stroke="#ffffff" stroke-width="1"/>` +
    `<text x="12" y="12" text-anchor="middle" dominant-baseline="central" font-size="13" font-weight="bold" fill="#ffffff">${character}</text>` +
    `</svg>`
  return `image://data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`
}

export function playerBadge(date: string, price: number, action: 'buy' | 'sell', character: string, style: { size?: number; offsetY?: number } = {}): ChartMark {
  const mark: ChartMark = { coord: [date, price], name: '', symbol: playerBadgeImage(action, character), label: { show: false } }
  if (style.size !== undefined) mark.symbolSize = style.size
  if (style.offsetY !== undefined) mark.symbolOffset = [0, style.offsetY]
  return mark
}
