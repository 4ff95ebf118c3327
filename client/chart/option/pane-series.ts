// Which series each pane assignment contributes, in drawing order, and where their values come from.
import type { IndicatorResult } from '../indicators/types'
import type { TrainingSettings } from '../settings'
import { BLUE, MA_COLORS, ORANGE, PALETTE, TEAL, VMA_COLORS } from './colors'
import { isPane } from './layout'

export type LineRef =
  | { kind: 'ma'; key: string }
  | { kind: 'vma'; key: string }
  | { kind: 'volume' }
  | { kind: 'macd'; line: 'dif' | 'dea' | 'bar' }
  | { kind: 'rsi'; key: string }
  | { kind: 'kdj'; line: 'k' | 'd' | 'j' }
  | { kind: 'boll'; line: 'upper' | 'middle' | 'lower' }

export interface PaneSeries {
  // Unique in the description, so that stepping patches can address a series by it.
  id: string
  name: string
  pane: number
  ref: LineRef
  // Absent: the palette colour of the series' position.
  color?: string
  width: number
}

type Draft = Omit<PaneSeries, 'id' | 'pane'>

// MA periods drawn: the entries that read as finite numbers above 0, in list order.
export function drawnMAPeriods(maList: readonly unknown[]): Array<{ entry: unknown; period: number }> {
  return maList.map((entry) => ({ entry, period: Number(entry) })).filter(({ period }) => Number.isFinite(period) && period > 0)
}

const line = (name: string, ref: LineRef, color: string | undefined, width = 1.2): Draft => ({ name, ref, color, width })

function indicatorSeries(indicator: string, settings: TrainingSettings): Draft[] {
  switch (indicator) {
    case 'MA':
      return drawnMAPeriods(settings.maList).map(({ entry, period }, k) => line(`MA${period}`, { kind: 'ma', key: String(entry) }, MA_COLORS[k % MA_COLORS.length], 1.4))
    case 'VOL':
      return [
        ...settings.volList.map((p, i) => line(`VMA${p}`, { kind: 'vma', key: String(p) }, VMA_COLORS[i])),
        line('Volume', { kind: 'volume' }, undefined),
      ]
    case 'MACD':
      return [line('MACD DIF', { kind: 'macd', line: 'dif' }, BLUE), line('MACD DEA', { kind: 'macd', line: 'dea' }, ORANGE), line('MACD BAR', { kind: 'macd', line: 'bar' }, undefined)]
    case 'RSI':
      return settings.rsiList.map((p, i) => line(`RSI${p}`, { kind: 'rsi', key: String(p) }, PALETTE[i]))
    case 'KDJ':
      return [line('K', { kind: 'kdj', line: 'k' }, BLUE), line('D', { kind: 'kdj', line: 'd' }, ORANGE), line('J', { kind: 'kdj', line: 'j' }, TEAL)]
    case 'BOLL':
      return [line('Upper', { kind: 'boll', line: 'upper' }, TEAL), line('Middle', { kind: 'boll', line: 'middle' }, ORANGE), line('Lower', { kind: 'boll', line: 'lower' }, BLUE)]
    default:
      return []
  }
}

// Series of every pane assignment in stored order. An assignment outside the three panes has no axes
// to bind to and contributes nothing, like an unknown indicator.
export function paneSeriesList(settings: TrainingSettings): PaneSeries[] {
  const seen = new Map<string, number>()
  const items: PaneSeries[] = []
  for (const { indicator, position } of settings.series) {
    if (!isPane(position)) continue
    for (const draft of indicatorSeries(indicator, settings)) {
      const base = `${position}:${draft.name}`
      const count = seen.get(base) ?? 0
      seen.set(base, count + 1)
      items.push({ ...draft, id: count === 0 ? base : `${base}#${count}`, pane: position })
    }
  }
  return items
}

// A stepping update lists the volume bars before their averages.
export function steppingOrder(items: readonly PaneSeries[]): PaneSeries[] {
  const result: PaneSeries[] = []
  for (let i = 0; i < items.length; i++) {
    const item = items[i]
    if (item.ref.kind !== 'vma') {
      result.push(item)
      continue
    }
    // A run of VMA lines is always followed by its volume bars.
    let end = i
    while (items[end].ref.kind === 'vma') end++
    result.push(items[end], ...items.slice(i, end))
    i = end
  }
  return result
}

export type IndicatorRef = Exclude<LineRef, { kind: 'volume' }>

export function lineOf(result: IndicatorResult, ref: IndicatorRef): readonly unknown[] {
  switch (ref.kind) {
    case 'ma':
      return result.MA[ref.key]
    case 'vma':
      return result.VMA[ref.key]
    case 'rsi':
      return result.RSI[ref.key]
    case 'macd':
      return result.MACD[ref.line]
    case 'kdj':
      return result.KDJ[ref.line]
    case 'boll':
      return result.BOLL[ref.line]
  }
}
