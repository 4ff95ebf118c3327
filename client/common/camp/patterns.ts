// The camp's pattern vocabulary: the eleven keys in display order, their Chinese names, how many
// bars each spans on a chart, and the key lists the plans draw from.

export type PatternKey =
  | 'morning_star'
  | 'evening_star'
  | 'bullish_engulfing'
  | 'bearish_engulfing'
  | 'rising_sun'
  | 'dark_cloud'
  | 'hammer'
  | 'hanging_man'
  | 'doji'
  | 'long_yang'
  | 'long_yin'

export interface PatternInfo {
  key: PatternKey
  name: string
  /** Bars the chart marks for the pattern. */
  bars: number
  set: 'reversal' | 'breakout'
}

/** Display order: the guide's list and the recognition answer buttons. */
export const PATTERNS: readonly PatternInfo[] = [
  { key: 'morning_star', name: '早晨之星', bars: 3, set: 'reversal' },
  { key: 'evening_star', name: '黄昏之星', bars: 3, set: 'reversal' },
  { key: 'bullish_engulfing', name: '阳包阴', bars: 2, set: 'reversal' },
  { key: 'bearish_engulfing', name: '阴包阳', bars: 2, set: 'reversal' },
  { key: 'rising_sun', name: '出水芙蓉', bars: 1, set: 'breakout' },
  { key: 'dark_cloud', name: '乌云盖顶', bars: 2, set: 'breakout' },
  { key: 'hammer', name: '锤头线', bars: 1, set: 'reversal' },
  { key: 'hanging_man', name: '吊颈线', bars: 1, set: 'reversal' },
  { key: 'doji', name: '十字星', bars: 1, set: 'breakout' },
  { key: 'long_yang', name: '大阳线', bars: 1, set: 'breakout' },
  { key: 'long_yin', name: '大阴线', bars: 1, set: 'breakout' },
]

export const ALL_PATTERNS: readonly PatternKey[] = [
  'morning_star',
  'evening_star',
  'hammer',
  'hanging_man',
  'bullish_engulfing',
  'bearish_engulfing',
  'rising_sun',
  'dark_cloud',
  'long_yang',
  'long_yin',
  'doji',
]

export const REVERSAL_PATTERNS: readonly PatternKey[] = ['morning_star', 'evening_star', 'hammer', 'hanging_man', 'bullish_engulfing', 'bearish_engulfing']

export const BREAKOUT_PATTERNS: readonly PatternKey[] = ['rising_sun', 'dark_cloud', 'long_yang', 'long_yin', 'doji']

const BY_KEY = new Map<string, PatternInfo>(PATTERNS.map((p) => [p.key, p]))

export function patternInfo(key: string): PatternInfo | undefined {
  return BY_KEY.get(key)
}

/** The Chinese name, or the key itself when it is not in the vocabulary. */
export function getPatternChineseName(key: string): string {
  return BY_KEY.get(key)?.name ?? key
}
