// The final report of a camp: overall figures, learning curve, skills, the before/after comparison
// of the five indicators with their comments, and the texts chosen from the skill values.
import { round2, toNumber } from '../numbers'

const num = (value: unknown): number => round2(toNumber(value))
const record = (value: unknown): Record<string, any> => (value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, any>) : {})
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : [])
const abs = (n: number): number => round2(Math.abs(n))

/** The comment of one indicator's change; none for a key without comments. */
export function indicatorComment(key: string, change: number, after: number): string {
  const c = round2(change)
  switch (key) {
    case 'avgReturn':
      if (c > 2) return `绝对收益提高${c}%，盈利能力显著改善`
      if (c > 0) return `绝对收益提升${c}%`
      if (c < -2) return `绝对收益下降${abs(c)}%，需加强盈利能力训练`
      if (c < 0) return `绝对收益小幅下降${abs(c)}%`
      return '绝对收益保持稳定'
    case 'winRate':
      if (c > 5) return `交易胜率提升${c}个百分点，决策能力明显增强`
      if (c > 0) return `交易胜率稳步提升${c}个百分点`
      if (c < -5) return `交易胜率下降${abs(c)}个百分点，需优化交易策略`
      if (c < 0) return `交易胜率小幅下降${abs(c)}个百分点`
      return '交易胜率保持稳定'
    case 'maxDrawdown':
      if (c < -2) return `最大回撤降低${abs(c)}%，风险控制能力提升`
      if (c < 0) return '最大回撤小幅降低，风险控制有所改善'
      if (c > 2) return `最大回撤增加${c}%，需加强风险控制`
      if (c > 0) return '最大回撤小幅增加，需注意风险'
      return '最大回撤保持稳定'
    case 'profitLossRatio':
      if (c > 0.5) return `盈亏比提升${c}，交易质量明显改善`
      if (c > 0) return '盈亏比小幅提升'
      if (c < -0.5) return `盈亏比下降${abs(c)}，需优化止盈止损策略`
      if (c < 0) return '盈亏比小幅下降'
      return '盈亏比保持稳定'
    case 'positionRatio':
      if (after > 80) return `平均仓位${round2(after)}%偏重，建议采用分批建仓策略，降低单一交易风险`
      if (after > 0 && after < 30) return `平均仓位${round2(after)}%偏轻，资金利用率不足，建议在确认信号后适当提高仓位`
      if (c > 5) return `平均仓位提升${c}%，操作更加积极`
      if (c < -5) return `平均仓位降低${abs(c)}%，操作趋于谨慎`
      return '仓位管理能力稳定'
    default:
      return ''
  }
}

const INDICATOR_ICONS: Record<string, string> = { avgReturn: '📈', winRate: '🎯', maxDrawdown: '📉', profitLossRatio: '⚖️', positionRatio: '💼' }
const ARROWS: Record<string, string> = { up: '↑', down: '↓' }

export interface IndicatorRow {
  key: string
  icon: string
  name: string
  before: string
  after: string
  change: string
  arrow: string
  direction: string
  comment: string
}

function indicatorRow(entry: unknown): IndicatorRow {
  const o = record(entry)
  const unit = String(o.unit ?? '')
  const key = String(o.key ?? '')
  const change = toNumber(o.change)
  return {
    key,
    icon: INDICATOR_ICONS[key] ?? '',
    name: String(o.name ?? key),
    before: `${num(o.before)}${unit}`,
    after: `${num(o.after)}${unit}`,
    change: String(o.changeText ?? `${round2(change)}${unit}`),
    arrow: ARROWS[String(o.changeDirection)] ?? '→',
    direction: String(o.changeDirection ?? ''),
    comment: indicatorComment(key, change, toNumber(o.after)),
  }
}

interface Skill {
  key: string
  label: string
  value: number
  verdict: string
}

const SKILLS = [
  { key: 'recognition', label: '形态识别', bounds: [80, 60], texts: ['优秀 - 形态识别能力突出', '良好 - 形态识别能力稳定', '待提升 - 需加强形态学习'] },
  { key: 'prediction', label: '走势预测', bounds: [80, 60], texts: ['优秀 - 趋势判断精准', '良好 - 预测能力稳定', '待提升 - 需加强趋势分析'] },
  { key: 'trading', label: '交易决策', bounds: [60, 40], texts: ['良好 - 交易决策合理', '待提升 - 需优化买卖时机', '需加强 - 建议模拟练习'] },
  { key: 'risk_management', label: '风险控制', bounds: [70, 50], texts: ['优秀 - 风险意识强', '良好 - 风险控制稳定', '待提升 - 需加强止损意识'] },
] as const

const PLANS = [
  { title: '形态识别提升方案', text: '建议每天进行15分钟形态识别专项训练，重点关注锤头线、吞没形态等经典形态的识别特征，结合成交量分析提高判断准确率。' },
  { title: '趋势预测提升方案', text: '建议学习形态出现后的典型走势规律，结合支撑位、压力位分析，提高对形态后续走势的预判能力。' },
  { title: '交易决策提升方案', text: '建议先在模拟环境中练习交易执行，重点训练入场时机选择和止盈止损设置，形成稳定的交易纪律。' },
  { title: '风险控制提升方案', text: '建议建立明确的止损规则，单笔交易风险控制在总资金的2%以内，避免重仓操作，逐步培养风险意识。' },
] as const

export const NEXT_STEPS = ['继续每日形态识别训练，保持手感', '针对薄弱形态进行专项强化练习', '尝试实盘小仓位验证训练成果', '建立个人交易日志，持续复盘改进'] as const

export interface FinalView {
  overallScore: number
  levelText: string
  totalDays: number
  totalTrades: number
  avgDailyAccuracy: number
  modeCounts: { label: string; count: number }[]
  curve: { label: string; width: number; text: string }[]
  skills: Skill[]
  indicators: IndicatorRow[]
  counts: { improved: number; declined: number; unchanged: number }
  strengths: string[]
  weaknesses: string[]
  plans: { title: string; text: string }[]
  achievements: string[]
}

export function finalView(report: Record<string, any>): FinalView {
  const stats = record(report.finalStats)
  const radar = record(report.skillRadar)
  const modes = record(record(report.reportInfo).trainingModes)
  const comparison = record(report.indicatorComparison)
  const summary = record(comparison.summary)
  const skill = (key: string): number => num(radar[key])
  const [recognition, prediction, trading, risk] = [skill('recognition'), skill('prediction'), skill('trading'), skill('risk_management')]
  return {
    overallScore: num(stats.overallScore),
    levelText: String(stats.levelText || '初级学员'),
    totalDays: num(stats.totalDays),
    totalTrades: num(stats.totalTrades),
    avgDailyAccuracy: num(stats.avgDailyAccuracy),
    modeCounts: [
      { label: '识别训练', count: num(modes.recognition) },
      { label: '预测训练', count: num(modes.prediction) },
      { label: '交易训练', count: num(modes.trading) },
      { label: '综合训练', count: num(modes.comprehensive) },
    ],
    curve: list(report.learningCurve).map((entry) => {
      const o = record(entry)
      const score = num(o.score)
      const max = num(o.maxScore)
      return { label: `Day${o.day ?? ''}`, width: max > 0 ? Math.min(100, (score / max) * 100) : 0, text: `${score}分/${max}分` }
    }),
    skills: SKILLS.map((s) => {
      const value = skill(s.key)
      return { key: s.key, label: s.label, value, verdict: value >= s.bounds[0] ? s.texts[0] : value >= s.bounds[1] ? s.texts[1] : s.texts[2] }
    }),
    indicators: list(comparison.indicators).map(indicatorRow),
    counts: { improved: num(summary.improvedCount), declined: num(summary.declinedCount), unchanged: num(summary.unchangedCount) },
    strengths: [
      ...(recognition >= 70 ? ['形态识别能力强'] : []),
      ...(prediction >= 70 ? ['趋势判断准确'] : []),
      ...(risk >= 60 ? ['风险意识良好'] : []),
    ],
    weaknesses: [
      ...(trading < 50 ? ['交易决策能力'] : []),
      ...(risk < 50 ? ['风险控制能力'] : []),
      ...(prediction < 60 ? ['趋势预测能力'] : []),
      ...(recognition < 60 ? ['形态识别能力'] : []),
    ],
    plans: [
      ...(recognition < 70 ? [PLANS[0]] : []),
      ...(prediction < 70 ? [PLANS[1]] : []),
      ...(trading < 50 ? [PLANS[2]] : []),
      ...(risk < 60 ? [PLANS[3]] : []),
    ],
    achievements: list(report.finalAchievements).map(String),
  }
}
