// Reading a service segment of a camp day: its kind, pattern, bars and the windows each kind shows.
import { toNumber } from '../numbers'
import { parseCampBars, type CampBar } from './camp-bars'

export type SegmentKind = 'recognition' | 'prediction' | 'trading'
export type CampSegment = Record<string, any>

const KINDS: readonly SegmentKind[] = ['recognition', 'prediction', 'trading']

const whole = (value: unknown, fallback: number): number => Math.trunc(toNumber(value, fallback))

/** `type`, else `phase`, else recognition (an unknown kind too). */
export function segmentKind(segment: CampSegment): SegmentKind {
  const kind = segment.type ?? segment.phase
  return KINDS.includes(kind) ? kind : 'recognition'
}

export const segmentPattern = (segment: CampSegment): string => String(segment.pattern ?? segment.patternType ?? '')
export const patternIndexOf = (segment: CampSegment): number => whole(segment.patternIndex, 0)
export const patternLengthOf = (segment: CampSegment): number => whole(segment.patternLength, 1)

const firstList = (...candidates: unknown[]): unknown[] => (candidates.find(Array.isArray) as unknown[] | undefined) ?? []

/** The bars a segment is played on: recognition and trading also accept `contextData`. */
export function segmentBars(segment: CampSegment): CampBar[] {
  return segmentKind(segment) === 'prediction'
    ? parseCampBars(firstList(segment.klineData, segment.fullKlineData))
    : parseCampBars(firstList(segment.klineData, segment.contextData, segment.fullKlineData))
}

export interface ShownBars {
  bars: CampBar[]
  /** The pattern's first bar within `bars`. */
  patternIndex: number
}

/** Ten bars before the pattern, the pattern, ten bars after; the pattern index moved into the window. */
export function recognitionWindow(bars: readonly CampBar[], patternIndex: number, patternLength: number): ShownBars {
  const start = Math.max(0, patternIndex - 10)
  const end = Math.min(bars.length - 1, patternIndex + patternLength + 9)
  return { bars: bars.slice(start, end + 1), patternIndex: patternIndex - start }
}

/** The bars shown while a prediction is open: 0 to `displayEndIndex` (else the pattern index, else 1). */
export function predictionWindow(segment: CampSegment, bars: readonly CampBar[]): ShownBars {
  const end = whole(segment.displayEndIndex ?? segment.patternIndex, 1)
  return { bars: bars.slice(0, end + 1), patternIndex: patternIndexOf(segment) }
}

/** After a prediction: `fullKlineData` up to five bars past the pattern's last bar; null without it. */
export function revealedWindow(segment: CampSegment): ShownBars | null {
  if (!Array.isArray(segment.fullKlineData)) return null
  const p = patternIndexOf(segment)
  const last = p + patternLengthOf(segment) - 1
  return { bars: parseCampBars(segment.fullKlineData).slice(0, last + 5 + 1), patternIndex: p }
}

/** Header labels and the dates copied into the results. */
export function segmentLabels(segment: CampSegment): { stockName: string; stockCode: string; startDate: string; endDate: string } {
  return {
    stockName: String(segment.stockName || '训练股票'),
    stockCode: String(segment.stockCode || 'TRAIN'),
    startDate: String(segment.startDate ?? ''),
    endDate: String(segment.endDate ?? ''),
  }
}
