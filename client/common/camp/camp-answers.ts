// The question of a recognition or prediction segment: its options, the judgement and the answer card.
import { getPatternExplanation, type PatternExplanation } from './pattern-explanations'
import { getPatternChineseName, PATTERNS } from './patterns'
import type { TrainingMode } from './camp-day'
import { segmentKind, segmentPattern, type CampSegment } from './camp-segment'

export interface AnswerOption {
  value: string
  label: string
  icon: string
  color?: string
}

const PATTERN_ICONS: Record<string, string> = {
  morning_star: '🌅',
  evening_star: '🌆',
  bullish_engulfing: '📈',
  bearish_engulfing: '📉',
  rising_sun: '☀️',
  dark_cloud: '☁️',
  hammer: '🔨',
  hanging_man: '⚖️',
  doji: '⚖️',
  long_yang: '🚀',
  long_yin: '📉',
}

/** The eleven pattern buttons in vocabulary order, laid out in rows of 4, 4 and 3. */
export const RECOGNITION_ROWS: readonly (readonly AnswerOption[])[] = [PATTERNS.slice(0, 4), PATTERNS.slice(4, 8), PATTERNS.slice(8)].map((row) =>
  row.map((p) => ({ value: p.key, label: p.name, icon: PATTERN_ICONS[p.key] })),
)

export const DIRECTION_OPTIONS: readonly AnswerOption[] = [
  { value: 'rise', label: '上涨', icon: '📈', color: '#f44336' },
  { value: 'fall', label: '下跌', icon: '📉', color: '#4caf50' },
  { value: 'flat', label: '震荡', icon: '→', color: '#ff9800' },
]

export const QUESTIONS = {
  recognition: { icon: '🔍', text: '请选出图中标示的K线形态' },
  prediction: { icon: '🔮', text: '根据图中标示形态，选出后续5日走势方向' },
} as const

/** The answer the segment expects; only a comprehensive day's recognition falls back to its pattern. */
export function expectedAnswer(segment: CampSegment, mode: TrainingMode): string {
  const given = segment.correctAnswer
  if ((given === undefined || given === null || given === '') && mode === 'comprehensive' && segmentKind(segment) === 'recognition') {
    return segmentPattern(segment)
  }
  return given === undefined || given === null ? '' : String(given)
}

const DIRECTION_NAMES: Record<string, string> = { rise: '上涨', fall: '下跌', flat: '震荡' }

/** A pattern key or a direction in Chinese. */
export const answerName = (value: string): string => DIRECTION_NAMES[value] ?? getPatternChineseName(value)

export interface AnswerCard {
  icon: string
  title: string
  subtitle: string
  userAnswer: string
  correctAnswer: string
  explanation: PatternExplanation | undefined
  /** "" hides the line. */
  confidence: string
}

export function answerCard(segment: CampSegment, userAnswer: string, expected: string): AnswerCard {
  const correct = userAnswer === expected
  const confidence = Number(segment.confidence) || 0
  return {
    icon: correct ? '🎉' : '💡',
    title: correct ? '回答正确！' : '回答错误！',
    subtitle: correct ? '太棒了！继续加油' : '别灰心，继续努力',
    userAnswer: answerName(userAnswer),
    correctAnswer: answerName(expected),
    explanation: getPatternExplanation(segmentPattern(segment)),
    confidence: confidence === 0 ? '' : `置信度：${confidence}%`,
  }
}
