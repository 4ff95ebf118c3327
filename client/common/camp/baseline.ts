// The camp's baseline: the newest stored training results condensed into averages and a user level.

export type UserLevel = 'beginner' | 'intermediate' | 'advanced' | 'expert'
export type TrainingFrequency = 'low' | 'medium' | 'high' | 'none'

export interface BaselineAnalysis {
  totalTrainings: number
  avgReturn: number
  avgWinRate: number
  avgMaxDrawdown: number
  avgProfitLossRatio: number
  avgPositionRatio: number
  userLevel: UserLevel
  dataSource: 'frontend_cache' | 'default'
  stockDiversity: number
  trainingFrequency: TrainingFrequency
}

export type CachedResult = Record<string, any> & { date: string; sequence: number }

export const MAX_ANALYSED_RESULTS = 30
const BOOK_META_KEYS = new Set(['openid', 'endDate', 'startDate', 'newstartDate'])
const ALL_WON = '全胜'
const RATIO_CAP = 10
const DEFAULT_POSITION_RATIO = 50

export function getDefaultAnalysis(): BaselineAnalysis {
  return {
    totalTrainings: 0,
    avgReturn: 5,
    avgWinRate: 50,
    avgMaxDrawdown: 0.15,
    avgProfitLossRatio: 1.5,
    avgPositionRatio: DEFAULT_POSITION_RATIO,
    userLevel: 'beginner',
    dataSource: 'default',
    stockDiversity: 0,
    trainingFrequency: 'none',
  }
}

/** The newest 30 results of a stored record book (date keys descending, later entries of a day first). */
export function recentResults(book: unknown): CachedResult[] | null {
  if (!book || typeof book !== 'object' || Array.isArray(book)) return null
  const results: CachedResult[] = []
  for (const [date, list] of Object.entries(book as Record<string, unknown>)) {
    if (BOOK_META_KEYS.has(date) || !Array.isArray(list)) continue
    list.forEach((record, sequence) => {
      if (record && typeof record === 'object') results.push({ ...record, date, sequence })
    })
  }
  results.sort((a, b) => (a.date === b.date ? b.sequence - a.sequence : a.date < b.date ? 1 : -1))
  return results.slice(0, MAX_ANALYSED_RESULTS)
}

// A missing value counts as 0; a present value that is not a number is left out (undefined).
function parsedOrZero(value: unknown): number | undefined {
  if (value === undefined || value === null || value === '') return 0
  const n = typeof value === 'number' ? value : parseFloat(String(value))
  return Number.isFinite(n) ? n : undefined
}

function profitLossRatio(value: unknown): number | undefined {
  if (value === ALL_WON) return RATIO_CAP
  const n = parsedOrZero(value)
  return n === undefined ? undefined : Math.min(n, RATIO_CAP)
}

const mean = (values: number[]): number => (values.length ? values.reduce((a, b) => a + b, 0) / values.length : 0)

export function analyzeTrainingFrequency(count: number): TrainingFrequency {
  if (count < 5) return 'low'
  if (count < 15) return 'medium'
  return 'high'
}

// Each criterion takes the first band it meets.
function bandPoints(value: number, bands: [limit: number, points: number][], atLeast: boolean): number {
  for (const [limit, points] of bands) if (atLeast ? value >= limit : value <= limit) return points
  return 0
}

export function determineUserLevel(a: Pick<BaselineAnalysis, 'avgReturn' | 'avgWinRate' | 'avgMaxDrawdown' | 'avgProfitLossRatio'>): UserLevel {
  const points =
    bandPoints(a.avgReturn, [[8, 25], [5, 15], [3, 10]], true) +
    bandPoints(a.avgWinRate, [[70, 25], [60, 15], [50, 10]], true) +
    bandPoints(a.avgMaxDrawdown, [[5, 25], [10, 15], [20, 10]], false) +
    bandPoints(a.avgProfitLossRatio, [[3, 25], [2, 15], [1, 10]], true)
  if (points >= 80) return 'expert'
  if (points >= 60) return 'advanced'
  if (points >= 40) return 'intermediate'
  return 'beginner'
}

export function analyzeUserTrainingData(results: readonly Record<string, any>[] | null | undefined): BaselineAnalysis {
  if (!results || results.length === 0) return getDefaultAnalysis()
  try {
    const returns: number[] = []
    const winRates: number[] = []
    const drawdowns: number[] = []
    const ratios: number[] = []
    const positions: number[] = []
    const stocks = new Set<unknown>()
    const keep = (list: number[], value: number | undefined) => value !== undefined && list.push(value)
    for (const r of results) {
      keep(returns, parsedOrZero(r.totalReturnRate))
      keep(winRates, parsedOrZero(r.winRate))
      keep(drawdowns, parsedOrZero(r.maxDrawdown))
      const ratio = profitLossRatio(r.profitLossRatio)
      if (ratio !== undefined && ratio > 0) ratios.push(ratio)
      for (const t of Array.isArray(r.transactions) ? r.transactions : []) {
        const share = t && t.ratio !== undefined && t.ratio !== null && t.ratio !== '' ? parseFloat(String(t.ratio)) : NaN
        if (share > 0) positions.push(100 * share)
      }
      stocks.add(r.stockCode)
    }
    const averages = {
      avgReturn: mean(returns),
      avgWinRate: mean(winRates),
      avgMaxDrawdown: mean(drawdowns),
      avgProfitLossRatio: mean(ratios),
    }
    return {
      totalTrainings: results.length,
      ...averages,
      avgPositionRatio: positions.length ? mean(positions) : DEFAULT_POSITION_RATIO,
      userLevel: determineUserLevel(averages),
      dataSource: 'frontend_cache',
      stockDiversity: stocks.size,
      trainingFrequency: analyzeTrainingFrequency(results.length),
    }
  } catch {
    return getDefaultAnalysis()
  }
}
