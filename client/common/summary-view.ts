// The texts of a finished run's summary, from its result record as stored.
import { compareGoal, goalItemActual, goalUnit, type GoalFigures } from './goals'
import { formatRate, formatRatio } from './format'
import { fixed2, toNumber } from './numbers'
import { ALL_WIN, type GoalRecord, type ResultRecord } from './record-types'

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
  /** Buying and holding the same window; empty for records made before it was kept. */
  holdReturnRate: string
  holdRises: boolean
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

const missing = (value: unknown): boolean => value === undefined || value === null

/** A rate in percent with two decimals, whether stored as a number (5.1) or text ("50.00"). */
const rate = (value: unknown): string => (missing(value) ? EMPTY : `${formatRate(value)}%`)

/** "全胜" stands alone: it is no ratio to one. */
function ratio(value: unknown): string {
  if (missing(value)) return EMPTY
  const shown = formatRatio(value)
  return shown === ALL_WIN ? shown : `${shown}:1`
}

function wan(value: unknown): string {
  return missing(value) ? EMPTY : `${fixed2(toNumber(value) / 10000)}万`
}

export function summaryView(record: Partial<ResultRecord> | null): SummaryView {
  const r = record ?? {}
  return {
    totalReturnRate: rate(r.totalReturnRate),
    returnRises: toNumber(r.totalReturnRate) >= 0,
    holdReturnRate: rate(r.holdReturnRate),
    holdRises: toNumber(r.holdReturnRate) >= 0,
    winRate: rate(r.winRate),
    maxDrawdown: rate(r.maxDrawdown),
    period: record ? `${text(r.startDate)} - ${text(r.endDate)}` : EMPTY,
    stock: record ? `${text(r.stockCode)} ${text(r.stockName)}` : EMPTY,
    totalInvestment: wan(r.totalInvestment),
    netAssetValue: wan(r.netAssetValue),
    trainingDays: text(r.trainingDays),
    priceChange: rate(r.priceChange),
    priceAmplitude: rate(r.priceAmplitude),
    tradeCount: withUnit(r.tradeCount, '次'),
    profitLossRatio: ratio(r.profitLossRatio),
  }
}
