// What the camp hub shows: the camp session as the service reports it, today's plan card, the
// seven-day progress rows, the target rows and the before/after comparison rows.
import { fixed2, toNumber } from '../numbers'
import type { TrainingPlan } from './plans'

export const CAMP_DAYS = 7

const STATUS: Record<string, { text: string; icon: string; button: string }> = {
  pending: { text: '待开始', icon: '⏳', button: '开始训练' },
  in_progress: { text: '进行中', icon: '🔥', button: '继续训练' },
  completed: { text: '已完成', icon: '✅', button: '重新训练' },
  skipped: { text: '已跳过', icon: '❌', button: '开始训练' },
}
const MODE_TEXT: Record<string, string> = { recognition: '识别训练', prediction: '预测训练', trading: '交易训练', comprehensive: '综合训练' }
const DIFFICULTY_TEXT: Record<string, string> = { easy: '初级', medium: '中级', hard: '高级', expert: '专家' }
const LEVEL_ICON: Record<string, string> = { platinum: '💎', gold: '🥇', silver: '🥈' }

const lookup = <T>(table: Record<string, T>, key: unknown): T | undefined => (typeof key === 'string' && Object.hasOwn(table, key) ? table[key] : undefined)

export const statusText = (status: unknown) => lookup(STATUS, status)?.text ?? '待开始'
export const statusIcon = (status: unknown) => lookup(STATUS, status)?.icon ?? '⏳'
export const buttonText = (status: unknown) => lookup(STATUS, status)?.button ?? '开始训练'
export const modeText = (mode: unknown) => lookup(MODE_TEXT, mode) ?? '形态训练'
export const difficultyText = (difficulty: unknown) => lookup(DIFFICULTY_TEXT, difficulty) ?? '中级'
export const levelIcon = (level: unknown) => lookup(LEVEL_ICON, level) ?? '🥉'

export interface CampSession {
  sessionId: string
  status: string
  startDate: string
  endDate: string
  remainingDays: number
  initialAnalysis: Record<string, any> | null
  trainingPlans: TrainingPlan[]
  dayProgress: number
  todayStatus: string
  completedDays: number
  completionLevel: string
  todayStatusText: string
  statusTitle: string
  statusSubtitle: string
}

export function campStatusTitle(status: string): string {
  if (status === 'active') return '🔥 特训营进行中'
  if (status === 'completed') return '✅ 特训营已完成'
  if (status === 'expired') return '⏰ 特训营已过期'
  return '特训营状态'
}

export function campStatusSubtitle(status: string, day: number): string {
  if (status === 'active') return `第${day}天 / 共7天`
  if (status === 'completed') return '已完成全部训练'
  if (status === 'expired') return '可以开始新的特训营'
  return ''
}

const text = (value: unknown): string => (typeof value === 'string' ? value : value === undefined || value === null ? '' : String(value))

/** The session of a "camp_status" answer's `data`; null unless it is active or completed. */
export function readCampSession(data: any): CampSession | null {
  if (!data || typeof data !== 'object' || (data.status !== 'active' && data.status !== 'completed')) return null
  const dayProgress = toNumber(data.dayProgress, 0)
  const todayStatus = text(data.todayStatus) || 'pending'
  return {
    sessionId: text(data.sessionId),
    status: data.status,
    startDate: text(data.startDate),
    endDate: text(data.endDate),
    remainingDays: toNumber(data.remainingDays, 0),
    initialAnalysis: data.initialAnalysis && typeof data.initialAnalysis === 'object' ? data.initialAnalysis : null,
    trainingPlans: Array.isArray(data.trainingPlans) ? data.trainingPlans : [],
    dayProgress,
    todayStatus,
    completedDays: toNumber(data.completedDays, 0),
    completionLevel: text(data.completionLevel) || 'beginner',
    todayStatusText: statusText(todayStatus),
    statusTitle: campStatusTitle(data.status),
    statusSubtitle: campStatusSubtitle(data.status, dayProgress || 1),
  }
}

/** The user level of the baseline: directly in it or under `userAnalysis`. */
export function baselineLevel(analysis: Record<string, any> | null): string {
  const level = analysis?.userLevel ?? analysis?.userAnalysis?.userLevel
  return typeof level === 'string' ? level : ''
}

/** Initialised: a baseline with a level and at least one plan. */
export const isInitialised = (s: CampSession): boolean => baselineLevel(s.initialAnalysis) !== '' && s.trainingPlans.length > 0

export const currentDay = (s: Pick<CampSession, 'dayProgress'>): number => s.dayProgress || 1

export interface PlanCard {
  day: number
  modeCode: string
  title: string
  description: string
  status: string
  difficulty: string
  patterns: string[]
  segmentCount: number
  evaluationMetrics: Record<string, any>
  passingScore: number
  benefits: string[]
  buttonText: string
}

type FallbackPlan = Pick<TrainingPlan, 'day' | 'title' | 'description' | 'difficulty' | 'passingScore' | 'benefits'> & {
  mode: string
  patterns: string[]
  evaluationMetrics: Record<string, any>
}

// Only for a session without a plan for its day.
const FALLBACK_PLANS: FallbackPlan[] = [
  {
    day: 1,
    mode: 'recognition',
    title: '第1天训练计划',
    description: '学习最基础的K线形态，如十字星、锤头线等',
    difficulty: 'easy',
    patterns: ['doji', 'hammer', 'hanging_man'],
    evaluationMetrics: { accuracy: { target: 70 } },
    passingScore: 70,
    benefits: ['掌握基础单根K线形态识别'],
  },
  {
    day: 2,
    mode: 'recognition',
    title: '第2天训练计划',
    description: '学习看涨/看跌吞没、刺透线等双K线组合',
    difficulty: 'easy',
    patterns: ['bullish_engulfing', 'bearish_engulfing', 'piercing_line'],
    evaluationMetrics: { accuracy: { target: 75 } },
    passingScore: 75,
    benefits: ['掌握常见双K线组合形态'],
  },
]

/** Today's plan card from the session's plan for its day, or the fallback plan. */
export function todayPlanCard(s: CampSession): PlanCard {
  const day = currentDay(s)
  const plan: Partial<FallbackPlan> = s.trainingPlans[day - 1] ?? FALLBACK_PLANS[day - 1] ?? FALLBACK_PLANS[0]
  return {
    day,
    modeCode: text(plan.mode),
    title: plan.title || `第${day}天训练计划`,
    description: plan.description || '今日特训营训练',
    status: s.todayStatus,
    difficulty: plan.difficulty || 'medium',
    patterns: Array.isArray(plan.patterns) ? plan.patterns : [],
    segmentCount: (plan as TrainingPlan).segmentCount || 11,
    evaluationMetrics: plan.evaluationMetrics && typeof plan.evaluationMetrics === 'object' ? plan.evaluationMetrics : {},
    passingScore: plan.passingScore ?? 70,
    benefits: Array.isArray(plan.benefits) ? plan.benefits : [],
    buttonText: buttonText(s.todayStatus),
  }
}

export interface ProgressRow {
  day: number
  title: string
  status: string
  statusIcon: string
  statusText: string
}

export function progressRows(s: CampSession): ProgressRow[] {
  const day = currentDay(s)
  return s.trainingPlans.map((plan, i) => {
    const n = i + 1
    const status = n < day ? 'completed' : n === day ? s.todayStatus : 'pending'
    return { day: n, title: plan?.title || modeText(plan?.mode), status, statusIcon: statusIcon(status), statusText: statusText(status) }
  })
}

export interface TargetRow {
  label: string
  value: string
}

const TARGET_LABELS: [metric: string, label: string, unlessPresent?: string][] = [
  ['accuracy', '准确率目标'],
  ['directionAccuracy', '方向准确率'],
  ['magnitudeAccuracy', '幅度准确率'],
  ['returnRate', '收益目标'],
  ['winRate', '胜率目标'],
  ['riskControl', '风控目标'],
  ['recognition', '识别目标', 'accuracy'],
  ['prediction', '预测目标', 'directionAccuracy'],
  ['trading', '交易目标', 'returnRate'],
]

function targetOf(metric: unknown): unknown {
  return metric && typeof metric === 'object' ? (metric as any).target : metric
}

/** The "训练目标" rows of a plan card. */
export function targetRows(card: Pick<PlanCard, 'evaluationMetrics' | 'passingScore' | 'segmentCount'>): TargetRow[] {
  const m = card.evaluationMetrics
  const has = (key: string) => m[key] !== undefined && m[key] !== null
  const rows: TargetRow[] = TARGET_LABELS.filter(([key, , unless]) => has(key) && !(unless && has(unless))).map(([key, label]) => ({
    label,
    value: `${targetOf(m[key])}%`,
  }))
  if (card.passingScore && !has('accuracy') && !has('returnRate') && !has('directionAccuracy')) {
    rows.push({ label: '通过分数', value: `${card.passingScore}分` })
  }
  rows.push({ label: '训练题数', value: `${card.segmentCount}题` })
  return rows
}

/** The benefit lines, or three generic ones for a plan without benefits. */
export function benefitLines(card: Pick<PlanCard, 'benefits' | 'patterns' | 'segmentCount'>): string[] {
  if (card.benefits.length) return card.benefits
  return [`掌握${card.patterns.length || 6}种经典K线形态`, '提升形态识别与交易决策能力', `累计${card.segmentCount || 11}道实战训练题`]
}

export interface ComparisonRow {
  icon: string
  label: string
  before: string
  after: string
  change: string
  arrow: '↑' | '↓'
}

const COMPARISON: { key: string; icon: string; label: string; percent: boolean; lowerIsBetter?: boolean; asGiven?: boolean }[] = [
  { key: 'avgReturn', icon: '📈', label: '绝对收益', percent: true },
  { key: 'avgWinRate', icon: '🎯', label: '交易胜率', percent: true },
  { key: 'avgMaxDrawdown', icon: '📉', label: '最大回撤', percent: true, lowerIsBetter: true },
  { key: 'avgProfitLossRatio', icon: '⚖️', label: '盈亏比', percent: false },
  { key: 'avgPositionRatio', icon: '💼', label: '仓位管理', percent: true, asGiven: true },
]

const twoPlaces = (value: unknown): string => (value === undefined || value === null || value === '' ? '0.00' : fixed2(toNumber(value, 0)))

/** The five comparison rows; null when the answer holds no comparison. */
export function comparisonRows(comparison: any): ComparisonRow[] | null {
  if (!comparison || typeof comparison !== 'object') return null
  return COMPARISON.map(({ key, icon, label, percent, lowerIsBetter, asGiven }) => {
    const figure = comparison[key] ?? {}
    const unit = percent ? '%' : ''
    const show = (v: unknown) => (asGiven && v !== undefined && v !== null && v !== '' ? String(v) : twoPlaces(v)) + unit
    const improved = toNumber(figure.improvement, 0) >= 0
    return {
      icon,
      label,
      before: show(figure.before),
      after: show(figure.after),
      change: show(figure.improvement),
      arrow: improved !== Boolean(lowerIsBetter) ? '↑' : '↓',
    }
  })
}

/** The final report opens for a completed camp or one with all seven days done; else the toast text. */
export function finalReportRefusal(s: CampSession | null): string {
  if (!s) return '请先开始特训营'
  return s.status === 'completed' || s.completedDays >= CAMP_DAYS ? '' : '完成7天训练后查看'
}

/** Progress of the header: round(day / 7 × 100). */
export const dayPercent = (day: number): number => Math.round((day / CAMP_DAYS) * 100)

/** The training mode the training page is opened with; unknown modes train recognition. */
export function trainingModeOf(mode: string): string {
  return Object.hasOwn(MODE_TEXT, mode) ? mode : 'recognition'
}
