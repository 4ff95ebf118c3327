// The daily report: the day's figures read from the service's report, the suggestions and the
// texts of the layout's verdicts.
import { round2, toNumber } from '../numbers'

export interface PatternRow {
  name: string
  accuracy: number
  correct: number
  total: number
}

export type DailyLayout = 'comprehensive' | 'trading' | 'other'

export interface Suggestion {
  icon: string
  text: string
}

export interface DailyView {
  mode: string
  modeText: string
  layout: DailyLayout
  isTradingReport: boolean
  comprehensive: {
    totalScore: number
    maxScore: number
    finalScore: number
    trainingCount: number
    recognitionScore: number
    predictionScore: number
    tradingScore: number
    recognitionAccuracy: number
    predictionAccuracy: number
    tradingWinRate: number
    tradingReturn: number
  }
  trading: {
    returnRate: number
    winRate: number
    tradeCount: number
    winCount: number
    maxDrawdown: number
    profitFactor: number
    avgPositionRatio: number
  }
  accuracy: number
  trainingCount: number
  patternStats: PatternRow[]
  patternDiversity: number
  weakPatterns: PatternRow[]
  strongPatterns: PatternRow[]
  focus: string
  improvement: string
  suggestions: Suggestion[]
}

const MODE_TEXTS: Record<string, string> = {
  recognition: '形态识别训练',
  prediction: '形态预测训练',
  trading: '形态交易训练',
  comprehensive: '形态综合训练',
}

const num = (value: unknown): number => round2(toNumber(value))
const present = (value: unknown): boolean => value !== undefined && value !== null && value !== ''
const first = (...values: unknown[]): number => num(values.find(present))
const record = (value: unknown): Record<string, any> => (value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, any>) : {})

function patternRow(entry: unknown, key = ''): PatternRow {
  const o = typeof entry === 'string' ? { name: entry } : record(entry)
  return { name: String(o.name ?? key), accuracy: num(o.accuracy), correct: toNumber(o.correct), total: toNumber(o.total) }
}

/** Pattern entries from a list or from an object keyed by pattern. */
export function patternRows(value: unknown): PatternRow[] {
  if (Array.isArray(value)) return value.map((entry) => patternRow(entry))
  return Object.entries(record(value)).map(([key, entry]) => patternRow(entry, key))
}

/** Named patterns with their figures from the day's pattern entries where the name is only a name. */
function namedRows(value: unknown, stats: readonly PatternRow[]): PatternRow[] {
  return patternRows(value).map((row) => (row.total === 0 ? (stats.find((s) => s.name === row.name) ?? row) : row))
}

const firstThree = (rows: readonly PatternRow[]): string => rows.slice(0, 3).map((r) => r.name).join('、')

export function dailySuggestions(view: Omit<DailyView, 'suggestions'>, recommendations: unknown): Suggestion[] {
  const list: Suggestion[] = []
  if (view.layout === 'comprehensive') {
    if (view.weakPatterns.length) list.push({ icon: '⚠️', text: `需加强形态：${firstThree(view.weakPatterns)}` })
  } else if (view.isTradingReport) {
    const w = view.trading.winRate
    if (w >= 70) list.push({ icon: '✅', text: `交易胜率${w}%，表现优秀` })
    else if (w >= 50) list.push({ icon: '👍', text: `交易胜率${w}%，表现良好` })
    else list.push({ icon: '⚠️', text: `交易胜率${w}%，需要提升` })
    if (view.trading.maxDrawdown > 15) list.push({ icon: '⚠️', text: `最大回撤${view.trading.maxDrawdown}%，需加强风险控制` })
  } else {
    const strong = view.strongPatterns
    if (strong.length) list.push({ icon: '✅', text: `已掌握形态：${firstThree(strong)}${strong.length > 3 ? '等等' : ''}` })
    if (view.accuracy >= 80) list.push({ icon: '🎉', text: `准确率${view.accuracy}%，表现优秀` })
    else if (view.accuracy >= 60) list.push({ icon: '👍', text: `准确率${view.accuracy}%，表现良好` })
    if (view.weakPatterns.length) list.push({ icon: '❌', text: `需加强形态：${firstThree(view.weakPatterns)}` })
  }
  if (Array.isArray(recommendations)) for (const text of recommendations) list.push({ icon: '💡', text: String(text) })
  return list
}

export function dailyView(report: Record<string, any>): DailyView {
  const daily = record(report.dailyTraining)
  const today = record(report.todayProgress)
  const skills = record(report.skillUpdates)
  const tradingData = record(daily.tradingData)
  const mode = String(record(report.reportInfo).trainingMode || daily.mode || 'recognition')
  const isTradingReport = mode === 'trading' || mode === 'comprehensive' || present(daily.returnRate)
  const layout: DailyLayout = mode === 'comprehensive' ? 'comprehensive' : isTradingReport ? 'trading' : 'other'
  const patternStats = patternRows(daily.patternStats)
  const view: Omit<DailyView, 'suggestions'> = {
    mode,
    modeText: MODE_TEXTS[mode] ?? '训练评估',
    layout,
    isTradingReport,
    comprehensive: {
      totalScore: num(daily.totalScore),
      maxScore: present(daily.maxScore) ? num(daily.maxScore) : 110,
      finalScore: num(daily.finalScore),
      trainingCount: num(daily.trainingCount),
      recognitionScore: num(daily.recognitionScore),
      predictionScore: num(daily.predictionScore),
      tradingScore: num(daily.tradingScore),
      recognitionAccuracy: num(record(daily.recognitionData).accuracy),
      predictionAccuracy: num(record(daily.predictionData).directionAccuracy),
      tradingWinRate: first(tradingData.winRate, daily.winRate),
      tradingReturn: first(tradingData.returnRate, daily.returnRate),
    },
    trading: {
      returnRate: first(daily.returnRate, today.avgReturn, tradingData.returnRate),
      winRate: first(daily.winRate, today.avgWinRate, tradingData.winRate),
      tradeCount: first(daily.tradeCount, daily.trainingCount, today.trainingCount),
      winCount: num(daily.winCount),
      maxDrawdown: first(daily.maxDrawdown, tradingData.maxDrawdown),
      profitFactor: first(daily.profitFactor, daily.profitLossRatio, tradingData.profitFactor),
      avgPositionRatio: first(daily.avgPositionRatio, today.avgPositionRatio),
    },
    accuracy: mode === 'prediction' ? first(daily.directionAccuracy, daily.accuracy, skills.accuracy) : first(daily.accuracy, skills.accuracy),
    trainingCount: num(daily.trainingCount),
    patternStats,
    patternDiversity: present(skills.patternDiversity) ? num(skills.patternDiversity) : patternStats.length,
    weakPatterns: namedRows(skills.weakPatterns, patternStats),
    strongPatterns: namedRows(skills.strongPatterns, patternStats),
    focus: String(skills.focus || '基础能力'),
    improvement: String(skills.improvement || '请先完成训练'),
  }
  return { ...view, suggestions: dailySuggestions(view, report.recommendations) }
}

export type Grade = '优秀' | '合格' | '待提升' | '合理' | '一般' | '待优化' | '良好'

/** The four lines of "📊 交易表现评估". */
export function tradingGrades(t: DailyView['trading']): { label: string; value: Grade }[] {
  const p = t.avgPositionRatio
  return [
    { label: '盈利能力', value: t.returnRate >= 5 ? '优秀' : t.returnRate >= 0 ? '合格' : '待提升' },
    { label: '风险控制', value: t.maxDrawdown <= 5 ? '优秀' : t.maxDrawdown <= 15 ? '合格' : '待提升' },
    { label: '交易胜率', value: t.winRate >= 70 ? '优秀' : t.winRate >= 50 ? '合格' : '待提升' },
    { label: '仓位管理', value: p >= 40 && p <= 70 ? '合理' : p >= 30 && p <= 80 ? '一般' : '待优化' },
  ]
}

/** "风险控制" of the comprehensive layout. */
export const riskGrade = (drawdown: number): Grade => (drawdown <= 5 ? '优秀' : drawdown <= 10 ? '良好' : '待提升')
