// Statistics of the records taken by the date filter: returns, win rate, drawdown and the risk
// ratios, all in percent where a percent is meant.
import { round1, round2, toNumber } from '../numbers'
import { ALL_WIN, type ResultRecord } from '../record-types'

export interface PeriodStats {
  totalCount: number
  totalReturn: number
  avgReturn: number
  winRate: number
  maxDrawdown: number
  /** Infinity when the period made profit and lost nothing. */
  profitLossRatio: number
  volatility: number
  sharpeRatio: number
  calmarRatio: number
  sortinoRatio: number
}

export const NO_STATS: PeriodStats = {
  totalCount: 0,
  totalReturn: 0,
  avgReturn: 0,
  winRate: 0,
  maxDrawdown: 0,
  profitLossRatio: 0,
  volatility: 0,
  sharpeRatio: 0,
  calmarRatio: 0,
  sortinoRatio: 0,
}

const RISK_FREE_RATE = 0.03
const TRADING_DAYS_PER_YEAR = 252

/** 0 for an empty list. */
export const average = (values: readonly number[]): number =>
  values.length ? values.reduce((sum, x) => sum + x, 0) / values.length : 0

/** Population standard deviation; 0 for an empty list. */
function deviation(values: readonly number[]): number {
  if (values.length === 0) return 0
  const m = average(values)
  return Math.sqrt(values.reduce((sum, x) => sum + (x - m) ** 2, 0) / values.length)
}

/** A run counts at least one day, whatever its record says. */
const trainingDays = (record: Partial<ResultRecord>): number => Math.trunc(toNumber(record.trainingDays)) || 1

/**
 * Spread of one run's return (fractions), scaled to a year by the average run length, in percent.
 * 0 without runs.
 */
export function annualVolatility(returns: readonly number[], totalDays: number): number {
  if (returns.length === 0 || totalDays <= 0) return 0
  return deviation(returns) * Math.sqrt(TRADING_DAYS_PER_YEAR / (totalDays / returns.length)) * 100
}

/** Excess of the average return (percent) over the risk-free rate per unit of volatility (percent). */
export function sharpeRatio(avgReturn: number, volatility: number): number {
  return volatility !== 0 ? (avgReturn / 100 - RISK_FREE_RATE) / (volatility / 100) : 0
}

/** Average return against the deepest drawdown, both in percent; 0 without a drawdown. */
export function calmarRatio(avgReturn: number, maxDrawdown: number): number {
  return maxDrawdown > 0 ? avgReturn / 100 / (maxDrawdown / 100) : 0
}

/** Excess return per unit of spread of the returns at or below 0 (fractions); 0 without spread. */
export function sortinoRatio(avgReturn: number, downside: readonly number[]): number {
  const spread = deviation(downside)
  return spread !== 0 ? (avgReturn / 100 - RISK_FREE_RATE) / spread : 0
}

/** Summed gains over summed losses; unbounded with gains and no loss, 0 with neither. */
export function profitLossRatio(profit: number, loss: number): number {
  if (loss > 0) return profit / loss
  return profit > 0 ? Infinity : 0
}

// Records in book order; the figures are computed unrounded and rounded only at the end.
export function periodStats(records: readonly Partial<ResultRecord>[]): PeriodStats {
  const count = records.length
  if (count === 0) return NO_STATS
  let totalReturn = 0
  let totalDays = 0
  let wins = 0
  let profit = 0
  let loss = 0
  let maxDrawdown = 0
  const downside: number[] = []
  for (const record of records) {
    const r = toNumber(record.totalReturnRate)
    totalReturn += r
    totalDays += trainingDays(record)
    if (r > 0) {
      wins += 1
      profit += r
    } else {
      loss += Math.abs(r)
      downside.push(r / 100)
    }
    maxDrawdown = Math.max(maxDrawdown, toNumber(record.maxDrawdown))
  }
  const returns = records.map((record) => toNumber(record.totalReturnRate) / 100)
  const avg = totalReturn / count
  const volatility = annualVolatility(returns, totalDays)
  return {
    totalCount: count,
    totalReturn: round1(totalReturn),
    avgReturn: round1(avg),
    winRate: round1((wins / count) * 100),
    maxDrawdown: round1(maxDrawdown),
    profitLossRatio: round2(profitLossRatio(profit, loss)),
    volatility: round1(volatility),
    sharpeRatio: round2(sharpeRatio(avg, volatility)),
    calmarRatio: round2(calmarRatio(avg, maxDrawdown)),
    sortinoRatio: round2(sortinoRatio(avg, downside)),
  }
}

/**
 * The period profit-loss ratio as shown and written into the prompt. A period with profit and no
 * loss has no finite ratio; it reads "全胜", as a single run without a losing trade does.
 */
export function profitLossText(ratio: number): string {
  return ratio === Infinity ? ALL_WIN : String(ratio)
}

export interface StatTile {
  label: string
  value: string
  /** Shown in the rising style: the figure is not below 0. */
  rises: boolean
}

/** The statistics tiles in their order; a ratio of 0 (no period or nothing won) reads "-". */
export function statTiles(stats: PeriodStats): StatTile[] {
  const percent = (label: string, value: number): StatTile => ({ label, value: `${value}%`, rises: value >= 0 })
  return [
    { label: '总次数', value: String(stats.totalCount), rises: true },
    percent('总收益', stats.totalReturn),
    percent('平均收益', stats.avgReturn),
    percent('胜率', stats.winRate),
    percent('最大回撤', stats.maxDrawdown),
    {
      label: '盈亏比',
      value: stats.profitLossRatio === 0 ? '-' : profitLossText(stats.profitLossRatio),
      rises: stats.profitLossRatio >= 0,
    },
  ]
}
