// Judging a run against the goals set before it; every page that shows goals uses these.
import { formatRate } from './format'
import { toNumber } from './numbers'
import { ALL_WIN, type GoalName, type GoalRecord, type ResultRecord } from './record-types'

/** The figures a goal can be judged on; values as stored in a result record. */
export type GoalFigures = Partial<Record<GoalName, unknown>>

/** ":1" for the profit-loss ratio, "%" for the others. */
export function goalUnit(name: string): string {
  return name === 'profitLossRatio' ? ':1' : '%'
}

function isAllWin(name: string, record: GoalFigures): boolean {
  return name === 'profitLossRatio' && record.profitLossRatio === ALL_WIN
}

/** Achieved or not; equality achieves, and the drawdown must stay at or below its target. */
export function compareGoal(goal: Pick<GoalRecord, 'name' | 'value'>, record: GoalFigures | null | undefined): boolean {
  if (!record) return false
  if (isAllWin(goal.name, record)) return true
  const actual = toNumber(record[goal.name as GoalName])
  const target = toNumber(goal.value)
  return goal.name === 'maxDrawdown' ? actual <= target : actual >= target
}

/** "全胜", or the figure with 2 decimals, the one format of every rate and ratio of a run. */
export function getActualValue(name: string, record: GoalFigures | null | undefined): string {
  if (record && isAllWin(name, record)) return ALL_WIN
  return formatRate(record?.[name as GoalName])
}

/** The actual value as a goal item shows it: "全胜" bare, otherwise with its unit. */
export function actualWithUnit(name: string, record: GoalFigures | null | undefined): string {
  const actual = getActualValue(name, record)
  return actual === ALL_WIN ? actual : actual + goalUnit(name)
}

/** The actual value in a goal item of the summary: the percent goals carry "%", the ratio nothing. */
export function goalItemActual(name: string, record: GoalFigures | null | undefined): string {
  const actual = getActualValue(name, record)
  return actual === ALL_WIN || name === 'profitLossRatio' ? actual : `${actual}%`
}

/** The goals a record holds; none when it holds no list (older records store ""). */
export function goalsOf(record: Partial<ResultRecord> | null | undefined): GoalRecord[] {
  const goals: unknown = record?.selectedTargets
  return Array.isArray(goals) ? goals.filter((goal): goal is GoalRecord => goal !== null && typeof goal === 'object') : []
}
