// The training settings record kept under "settings": orientation, capital, indicator periods, pane assignments.
import { storage } from '../app/storage'

// A list entry the user cleared is stored as the empty text.
export type PeriodEntry = number | string

export type IndicatorName = 'MA' | 'BOLL' | 'VOL' | 'MACD' | 'KDJ' | 'RSI'

export interface PaneAssignment {
  indicator: string
  position: number
}

export interface TrainingSettings {
  mode: string
  initCap: string
  maList: PeriodEntry[]
  macdList: PeriodEntry[]
  volList: PeriodEntry[]
  rsiList: PeriodEntry[]
  kdjList: PeriodEntry[]
  bollList: PeriodEntry[]
  series: PaneAssignment[]
  openid?: string
}

export function defaultSettings(): TrainingSettings {
  return {
    mode: '竖屏',
    initCap: '100000',
    maList: [3, 5, 20, 60],
    macdList: [12, 26, 9],
    volList: [5, 10],
    rsiList: [6, 12, 24],
    kdjList: [9, 3, 3],
    bollList: [20, 2],
    series: [
      { indicator: 'MA', position: 0 },
      { indicator: 'VOL', position: 1 },
      { indicator: 'MACD', position: 2 },
    ],
  }
}

// Older records hold three MA periods (5, 20, 60); the short MA3 line was added in front later.
// A field that is missing or of the wrong kind takes its default, so the formulas always find their periods.
export function migrateSettings(stored: unknown): TrainingSettings {
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return defaultSettings()
  const record = { ...(stored as Record<string, unknown>) }
  for (const [field, fallback] of Object.entries(defaultSettings())) {
    const value = record[field]
    const sameKind = Array.isArray(fallback) ? Array.isArray(value) : typeof value === typeof fallback
    if (!sameKind) record[field] = fallback
  }
  const maList = record.maList as PeriodEntry[]
  if (maList.length === 3) record.maList = [3, ...maList]
  return record as unknown as TrainingSettings
}

export function getSettings(): TrainingSettings {
  const stored: unknown = storage.get('settings')
  return stored === '' ? defaultSettings() : migrateSettings(stored)
}
