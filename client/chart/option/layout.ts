// Three stacked panes of full width: price (with MA or BOLL), then two indicator panes.
import type { GridComponentOption, XAXisComponentOption, YAXisComponentOption } from 'echarts'
import { format } from 'echarts/core'
import { AXIS_LINE, PANE_BORDER, SPLIT_LINE, TEXT } from './colors'
import type { PriceRange } from './price-label-room'
import { PRICE_LABEL_FONT, priceLabelRoom } from './price-label-room'

export const PANE_COUNT = 3
const PANES = [
  { top: '2%', height: '52%' },
  { top: '56%', height: '16%' },
  { top: '74%', height: '24%' },
] as const

export const isPane = (position: unknown): position is number => position === 0 || position === 1 || position === 2

const RIGHT = 4

const measureLabel = (text: string): number => format.getTextRect(text, PRICE_LABEL_FONT).width

// Right edge of the panes: room for the widest price label of `prices`. The lower panes show no labels
// but keep the same edge, so that a bar stands at the same x in all three panes.
export const panesRight = (prices: PriceRange): number => RIGHT + priceLabelRoom(prices, measureLabel)

export function grids(prices: PriceRange): GridComponentOption[] {
  const right = panesRight(prices)
  return PANES.map(({ top, height }) => ({
    left: 0,
    right,
    top,
    height,
    show: true,
    borderWidth: 0.5,
    borderColor: PANE_BORDER,
    backgroundColor: 'transparent',
  }))
}

// One category axis per pane, all holding the dates; no date is ever shown. ECharts cannot share one
// category list between axes; an axis left without one collects its categories from its series, which
// measured slower per step at 5,000 bars than handing the same list to all three.
export function xAxes(dates: readonly string[]): XAXisComponentOption[] {
  return PANES.map((_, gridIndex) => ({
    type: 'category',
    gridIndex,
    data: dates as string[],
    boundaryGap: true,
    axisLine: { lineStyle: { color: AXIS_LINE, width: 0.5 } },
    axisTick: { show: false },
    axisLabel: { show: false },
    splitLine: { show: false },
  }))
}

export function yAxes(): YAXisComponentOption[] {
  const price: YAXisComponentOption = {
    type: 'value',
    gridIndex: 0,
    scale: true,
    boundaryGap: [0, '10%'],
    splitNumber: 5,
    position: 'right',
    splitLine: { show: true, lineStyle: { type: 'dashed', color: SPLIT_LINE, width: 0.5 } },
    axisLabel: { show: true, color: TEXT, fontSize: 10 },
    axisTick: { show: false },
    axisLine: { show: true, lineStyle: { color: AXIS_LINE, width: 0.5 } },
  }
  const lower = (gridIndex: number): YAXisComponentOption => ({
    type: 'value',
    gridIndex,
    scale: true,
    splitNumber: 2,
    axisLabel: { show: false },
    axisTick: { show: false },
    splitLine: { show: false },
    axisLine: { show: true, lineStyle: { color: AXIS_LINE } },
  })
  return [price, lower(1), lower(2)]
}
