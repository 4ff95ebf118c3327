// The axis tooltip: the displayed bar's prices and volume, then one line per hovered indicator series.
import type { TooltipComponentOption } from 'echarts'
import type { Bar } from '../bar'
import { CLOSE, HIGH, LOW, OPEN, VOLUME } from '../bar'
import { RISE, TOOLTIP_BACKGROUND, TOOLTIP_BORDER, TOOLTIP_TEXT } from './colors'

export interface HoveredItem {
  seriesType?: string
  seriesName?: string
  dataIndex?: number
  value?: unknown
}

export type BarLookup = (index: number) => Bar | undefined

function twoDecimals(value: unknown): string {
  if (value === null || value === undefined || value === '' || value === '-') return '-'
  const n = Number(value)
  return Number.isFinite(n) ? n.toFixed(2) : '-'
}

function wholeNumber(value: unknown): string {
  const n = Number(value)
  return Number.isFinite(n) ? String(Math.round(n)) : '-'
}

// A value itself or, for a pair, its second element when present. Stepped series hand their data
// over as rows of [index, value, ...], bars as well as lines.
function itemValue(item: HoveredItem): unknown {
  const { value } = item
  if ((item.seriesType === 'line' || item.seriesType === 'bar') && Array.isArray(value)) return value.length > 1 ? value[1] : value[0]
  return value
}

export function tooltipLines(items: readonly HoveredItem[], barAt: BarLookup): string[] {
  if (items.length === 0) return []
  const lines: string[] = []
  const index = items[0].dataIndex
  const bar = index === undefined ? undefined : barAt(index)
  if (bar !== undefined) {
    lines.push(`开${twoDecimals(bar[OPEN])}  收${twoDecimals(bar[CLOSE])}  低${twoDecimals(bar[LOW])}  高${twoDecimals(bar[HIGH])}  量${wholeNumber(bar[VOLUME])}`)
  }
  for (const item of items) {
    if (item.seriesType === 'candlestick') continue
    lines.push(`${item.seriesName ?? ''}: ${twoDecimals(itemValue(item))}`)
  }
  return lines
}

export function tooltip(barAt: BarLookup): TooltipComponentOption {
  return {
    trigger: 'axis',
    backgroundColor: TOOLTIP_BACKGROUND,
    borderColor: TOOLTIP_BORDER,
    borderWidth: 1,
    padding: 6,
    textStyle: { fontSize: 12, color: TOOLTIP_TEXT },
    axisPointer: {
      type: 'cross',
      lineStyle: { color: RISE, width: 0.5 },
      crossStyle: { color: RISE, width: 0.5 },
      label: { show: false },
    },
    formatter: (params) => tooltipLines((Array.isArray(params) ? params : [params]) as HoveredItem[], barAt).join('<br/>'),
  }
}
