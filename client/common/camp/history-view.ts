// The past camps as the history page and the hub's history tab show them.
import { toNumber } from '../numbers'

export interface HistoryCamp {
  index: number
  campName: string
  sessionId: string
  period: string
  level: string
  levelText: string
  startDate: string
  completionRate: number
  overallScore: number
}

const text = (value: unknown): string => (value === undefined || value === null ? '' : String(value))

/** A list of history camps from an answer; anything that is not a list reads as empty. */
export function readHistoryCamps(list: unknown): HistoryCamp[] {
  if (!Array.isArray(list)) return []
  const camps = list.filter((c) => c && typeof c === 'object')
  // Newest first: a camp without an index counts down from the number of camps.
  return camps.map((c, i) => ({
    index: toNumber(c.index, camps.length - i),
    campName: text(c.campName),
    sessionId: text(c.sessionId),
    period: text(c.period),
    level: text(c.level),
    levelText: text(c.levelText),
    startDate: text(c.startDate),
    completionRate: toNumber(c.completionRate, 0),
    overallScore: toNumber(c.overallScore, 0),
  }))
}

/** The label of each camp day in the daily report list. */
export function dayTrainingLabel(day: number): string {
  if (day <= 2) return '识别训练'
  if (day <= 4) return '预测训练'
  return day === 5 ? '交易训练' : '综合训练'
}

export const CAMP_DAY_NUMBERS = [1, 2, 3, 4, 5, 6, 7] as const
