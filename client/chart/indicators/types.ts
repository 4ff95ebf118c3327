// Indicator lines hold one entry per bar, at the same positions as the bars.
export type MAEntry = string | null
export type NumberEntry = number | null

export interface MACDLines {
  dif: number[]
  dea: number[]
  bar: number[]
}

export interface KDJLines {
  k: NumberEntry[]
  d: NumberEntry[]
  j: NumberEntry[]
}

export interface BOLLLines {
  upper: NumberEntry[]
  middle: NumberEntry[]
  lower: NumberEntry[]
}

export interface KDJEntry {
  k: NumberEntry
  d: NumberEntry
  j: NumberEntry
}

export interface BOLLEntry {
  upper: NumberEntry
  middle: NumberEntry
  lower: NumberEntry
}

// Maps are keyed by the period as it stands in its settings list ("5", or "" for a cleared entry).
export interface IndicatorResult {
  MA: Record<string, MAEntry[]>
  VMA: Record<string, NumberEntry[]>
  MACD: MACDLines
  RSI: Record<string, NumberEntry[]>
  KDJ: KDJLines
  BOLL: BOLLLines
}
