// The four goals of the goal modal, their options, and the goal list a confirmation gives.
import type { GoalName, GoalRecord } from './record-types'

export const CUSTOM = 'custom'

export interface GoalOption {
  label: string
  /** The target as text, or CUSTOM for the user's own number. */
  value: string
}

export interface GoalChoice {
  title: string
  name: GoalName
  icon: string
  unit: string
  options: readonly GoalOption[]
  /** Index of the option selected at first. */
  initial: number
}

const percent = (n: number): GoalOption => ({ label: `${n}%`, value: String(n) })
const ratio = (n: number): GoalOption => ({ label: `${n}:1`, value: String(n) })
const custom: GoalOption = { label: '自定义', value: CUSTOM }

export const GOAL_CHOICES: readonly GoalChoice[] = [
  { title: '绝对收益', name: 'totalReturnRate', icon: '📈', unit: '%', options: [percent(3), percent(5), percent(10), custom], initial: 1 },
  { title: '最大回撤', name: 'maxDrawdown', icon: '📉', unit: '%', options: [percent(2), percent(5), percent(10), custom], initial: 1 },
  { title: '交易胜率', name: 'winRate', icon: '✅', unit: '%', options: [percent(60), percent(70), percent(80), percent(100)], initial: 0 },
  { title: '盈亏比', name: 'profitLossRatio', icon: '⚖️', unit: ':1', options: [ratio(2), ratio(3), ratio(5), custom], initial: 0 },
]

/** One goal's state in the modal: the selected option and what was typed into its custom field. */
export interface GoalSelection {
  index: number
  customText: string
}

export function initialSelections(): GoalSelection[] {
  return GOAL_CHOICES.map((choice) => ({ index: choice.initial, customText: '' }))
}

/** Typed custom text keeps digits only, at most three. */
export function sanitizeCustomInput(text: string): string {
  return text.replace(/\D/g, '').slice(0, 3)
}

export const INVALID_CUSTOM = '请填写有效的自定义数值'
export const NO_GOAL = '请至少选择一个目标'

export type GoalListResult = { ok: true; goals: GoalRecord[] } | { ok: false; message: string }

/** The goal list of a confirmation; a selected custom option must hold a number in (0, 999]. */
export function buildGoalList(selections: readonly GoalSelection[]): GoalListResult {
  const goals: GoalRecord[] = []
  for (const [i, choice] of GOAL_CHOICES.entries()) {
    const selection = selections[i]
    const option = selection && choice.options[selection.index]
    if (!option) continue
    let value = option.value
    if (value === CUSTOM) {
      const text = selection.customText.trim()
      const number = Number(text)
      if (text === '' || !Number.isFinite(number) || number <= 0 || number > 999) return { ok: false, message: INVALID_CUSTOM }
      value = text
    }
    goals.push({ title: choice.title, name: choice.name, value })
  }
  return goals.length ? { ok: true, goals } : { ok: false, message: NO_GOAL }
}
