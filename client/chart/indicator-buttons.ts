// The indicator buttons over the panes and the value lines beside them, from the settings and the
// latest values of the lines.
import type { LatestValues } from './indicators/latest-values'
import { MA_COLORS, PALETTE, RISE, VMA_COLORS } from './option/colors'
import type { TrainingSettings } from './settings'

export type IndicatorId = 'ma' | 'vol' | 'macd' | 'kdj' | 'rsi' | 'boll'

export interface IndicatorButton {
  id: string
  key: string
  position: number
  text: string
  // Vertical place as a fraction of the chart box height.
  top: number
}

export interface IndicatorValueItem {
  name: string
  value: string | number | null
  color: string
}

export type IndicatorValues = Record<string, IndicatorValueItem[] | null>

const PANE_TOPS: Record<number, number> = { 0: 0.02, 1: 0.56, 2: 0.74 }
const OTHER_TOP = 0.075
const PLAIN = '#666'
const [BLUE, ORANGE, TEAL] = PALETTE

export function indicatorButton(indicator: string, position: number): IndicatorButton {
  const id = indicator.toLowerCase()
  return { id, key: `${id}_${position}`, position, text: `${indicator.toUpperCase()} ▼`, top: PANE_TOPS[position] ?? OTHER_TOP }
}

// The keys of the latest values an indicator shows, in display order (BOLL lists its lower band first).
export function indicatorKeys(id: string, settings: TrainingSettings): string[] | undefined {
  switch (id) {
    case 'ma':
      return settings.maList.filter((p) => Number(p) > 0).map((p) => `ma${p}`)
    case 'vol':
      return ['vol', ...settings.volList.map((p) => `vma${p}`)]
    case 'macd':
      return ['dif', 'dea', 'bar']
    case 'rsi':
      return settings.rsiList.map((p) => `rsi${p}`)
    case 'kdj':
      return ['k', 'd', 'j']
    case 'boll':
      return ['lower', 'middle', 'upper']
    default:
      return undefined
  }
}

const BOLL_COLORS: Record<string, string> = { upper: TEAL, middle: ORANGE, lower: BLUE }

function itemColor(id: string, key: string, index: number): string {
  switch (id) {
    case 'ma':
      return MA_COLORS[index % MA_COLORS.length]
    case 'vol':
      return index === 0 ? PLAIN : VMA_COLORS[(index - 1) % VMA_COLORS.length]
    case 'macd':
      return [BLUE, ORANGE, RISE][index] ?? PLAIN
    case 'rsi':
      return PALETTE[index % PALETTE.length]
    case 'kdj':
      return [BLUE, ORANGE, TEAL][index] ?? PLAIN
    case 'boll':
      return BOLL_COLORS[key] ?? PLAIN
    default:
      return PLAIN
  }
}

// Numbers show in their shortest two-decimal form (12.3, not 12.30); text and null stay as they are.
function shownValue(value: unknown): string | number | null {
  if (typeof value === 'number') return Math.round(value * 100) / 100
  return value === undefined ? null : (value as string | null)
}

export function getIndicValues(latest: LatestValues, id: string, keys: readonly string[] | undefined): IndicatorValueItem[] | null {
  if (keys === undefined) return null
  const present = (key: string): boolean => Object.prototype.hasOwnProperty.call(latest, key)
  if (keys.length > 1) {
    return keys.map((key, i) => ({ name: key.toUpperCase(), value: present(key) ? shownValue(latest[key]) : '', color: itemColor(id, key, i) }))
  }
  return keys.filter(present).map((key) => ({ name: key, value: shownValue(latest[key]), color: PLAIN }))
}

export function readLatestValues(stored: unknown): LatestValues {
  return typeof stored === 'object' && stored !== null && !Array.isArray(stored) ? (stored as LatestValues) : {}
}

// Every pane assignment's value items, keyed by its button key.
export function indicatorValuesOf(settings: TrainingSettings, latest: LatestValues): IndicatorValues {
  const values: IndicatorValues = {}
  for (const { indicator, position } of settings.series) {
    const { id, key } = indicatorButton(indicator, position)
    values[key] = getIndicValues(latest, id, indicatorKeys(id, settings))
  }
  return values
}

export function upIndicButtons(settings: TrainingSettings, latest: LatestValues): { indicatorButtons: IndicatorButton[]; indicatorValues: IndicatorValues } {
  return {
    indicatorButtons: settings.series.map(({ indicator, position }) => indicatorButton(indicator, position)),
    indicatorValues: indicatorValuesOf(settings, latest),
  }
}

// The choices offered for a pane: the price pane shows MA or BOLL, the lower panes the others.
export function indicatorChoices(id: string): string[] {
  if (id === 'ma' || id === 'boll') return ['BOLL', 'MA']
  if (id === 'vol' || id === 'kdj' || id === 'macd' || id === 'rsi') return ['VOL', 'MACD', 'KDJ', 'RSI']
  return []
}

// The first pane, in stored order, that shows the indicator; with both lower panes on the same
// indicator, the first one is changed.
export function paneOfIndicator(settings: TrainingSettings, id: string): number | null {
  const found = settings.series.find((s) => s.indicator.toLowerCase() === id)
  return found === undefined ? null : found.position
}

export function withPaneIndicator(settings: TrainingSettings, position: number, indicator: string): TrainingSettings {
  const series = settings.series.map((s) => (s.position === position ? { ...s, indicator: indicator.toUpperCase() } : s))
  return { ...settings, series }
}
