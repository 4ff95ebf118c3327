// The texts of a finished run's summary, from its result record as stored.
import { compareGoal, goalItemActual, goalUnit, type GoalFigures } from './goals'
import { fixed2, toNumber } from './numbers'
import type { GoalRecord, ResultRecord } from './record-types'

export interface GoalItem {
  title: string
  achieved: boolean
  actual: string
  target: string
}

export function goalItems(goals: readonly GoalRecord[], record: GoalFigures | null): GoalItem[] {
  return goals.map((goal) => ({
    title: goal.title,
    achieved: compareGoal(goal, record),
    actual: goalItemActual(goal.name, record),
    target: `目标${goal.value}${goalUnit(goal.name)}`,
  }))
}

export interface SummaryView {
  totalReturnRate: string
  /** Profit style for a return ≥ 0. */
  returnRises: boolean
  winRate: string
  maxDrawdown: string
  period: string
  stock: string
  totalInvestment: string
  netAssetValue: string
  trainingDays: string
  priceChange: string
  priceAmplitude: string
  tradeCount: string
  profitLossRatio: string
}

const EMPTY = ''

function text(value: unknown): string {
  return value === undefined || value === null ? EMPTY : String(value)
}

/** A figure with its unit; nothing at all when the record lacks it. */
function withUnit(value: unknown, unit: string): string {
  const shown = text(value)
  return shown === EMPTY ? EMPTY : shown + unit
}

function wan(value: unknown): string {
  return value === undefined || value === null ? EMPTY : `${fixed2(toNumber(value) / 10000)}万`
}

export function summaryView(record: Partial<ResultRecord> | null): SummaryView {
  const r = record ?? {}
  return {
    totalReturnRate: withUnit(r.totalReturnRate, '%'),
    returnRises: toNumber(r.totalReturnRate) >= 0,
    winRate: withUnit(r.winRate, '%'),
    maxDrawdown: withUnit(r.maxDrawdown, '%'),
    period: record ? `${text(r.startDate)} - ${text(r.endDate)}` : EMPTY,
    stock: record ? `${text(r.stockCode)} ${text(r.stockName)}` : EMPTY,
    totalInvestment: wan(r.totalInvestment),
    netAssetValue: wan(r.netAssetValue),
    trainingDays: text(r.trainingDays),
    priceChange: withUnit(r.priceChange, '%'),
    priceAmplitude: withUnit(r.priceAmplitude, '%'),
    tradeCount: withUnit(r.tradeCount, '次'),
    profitLossRatio: withUnit(r.profitLossRatio, ':1'),
  }
}
