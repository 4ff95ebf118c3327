// The seven daily camp plans and their adjustment to the user's level.
import type { UserLevel } from './baseline'
import { ALL_PATTERNS, BREAKOUT_PATTERNS, REVERSAL_PATTERNS, type PatternKey } from './patterns'

export type CampMode = 'recognition' | 'prediction' | 'trading' | 'comprehensive'
export type Difficulty = 'easy' | 'medium' | 'hard' | 'expert'

export interface MetricTarget {
  target: number
  weight: number
}

export type EvaluationMetrics = Record<string, MetricTarget | string> & { description: string }

export interface MixPart {
  count: number
  patterns: PatternKey[]
}

export interface TrainingPlan {
  day: number
  mode: CampMode
  title: string
  description: string
  difficulty: Difficulty
  segmentCount: number
  patterns: PatternKey[]
  passingScore: number
  patternDistribution?: Partial<Record<PatternKey, number>>
  scoringRule: Record<string, number>
  predictionWindow?: number
  tradeDays?: number
  mixConfig?: Record<'recognition' | 'prediction' | 'trading', MixPart>
  evaluationMetrics: EvaluationMetrics
  benefits: string[]
  personalized_tips?: string[]
}

export const SEGMENTS_PER_DAY = 11
export const PASSING_SCORE = 70

const SCORING: Record<CampMode, Record<string, number>> = {
  recognition: { correct: 10, wrong: 0, maxScore: 110 },
  prediction: { correctDirection: 10, wrong: 0, maxScore: 110 },
  trading: { scorePerProfit: 2, maxScorePerTrade: 10, maxScore: 110 },
  comprehensive: { recognitionScore: 10, predictionScore: 10, tradingScorePerProfit: 2, maxTradingScore: 10, maxScore: 110 },
}

const REVERSAL_DISTRIBUTION = { morning_star: 2, evening_star: 2, hammer: 2, hanging_man: 2, bullish_engulfing: 2, bearish_engulfing: 1 }
const BREAKOUT_DISTRIBUTION = { rising_sun: 2, dark_cloud: 2, long_yang: 3, long_yin: 2, doji: 2 }

const mix = (recognition: number, prediction: number, trading: number) => ({
  recognition: { count: recognition, patterns: [...ALL_PATTERNS] },
  prediction: { count: prediction, patterns: [...ALL_PATTERNS] },
  trading: { count: trading, patterns: [...ALL_PATTERNS] },
})

const single = (metric: string, target: number, description: string): EvaluationMetrics => ({ [metric]: { target, weight: 100 }, description })

const comprehensiveMetrics = (weights: [number, number, number]): EvaluationMetrics => ({
  recognition: { target: 70, weight: weights[0] },
  prediction: { target: 70, weight: weights[1] },
  trading: { target: 5, weight: weights[2] },
  description: '综合能力评估',
})

type PlanDraft = Omit<TrainingPlan, 'segmentCount' | 'passingScore' | 'scoringRule'>

function drafts(): PlanDraft[] {
  return [
    {
      day: 1,
      mode: 'recognition',
      title: '形态识别入门 - 反转形态',
      description: '系统学习6种经典反转K线形态：早晨之星、黄昏之星、锤头线、吊颈线、阳包阴、阴包阳。通过真实历史数据训练，快速建立形态识别能力。',
      difficulty: 'easy',
      patterns: [...REVERSAL_PATTERNS],
      patternDistribution: { ...REVERSAL_DISTRIBUTION },
      evaluationMetrics: single('accuracy', 70, '形态识别准确率'),
      benefits: ['掌握6种高胜率反转形态的识别技巧', '建立K线形态识别的直觉反应能力', '为后续交易决策打下坚实基础'],
    },
    {
      day: 2,
      mode: 'recognition',
      title: '形态识别进阶 - 突破形态',
      description: '深入学习5种重要突破形态：出水芙蓉、乌云盖顶、大阳线、大阴线、十字星。这些形态是判断趋势延续与反转的关键信号。',
      difficulty: 'easy',
      patterns: [...BREAKOUT_PATTERNS],
      patternDistribution: { ...BREAKOUT_DISTRIBUTION },
      evaluationMetrics: single('accuracy', 70, '形态识别准确率'),
      benefits: ['掌握5种趋势判断关键形态', '提升对市场信号的敏感度', '完成11种经典形态的系统学习'],
    },
    {
      day: 3,
      mode: 'prediction',
      title: '形态走势预测 - 趋势判断训练',
      description: '基于已识别的11种K线形态，预测后5根K线走势方向。培养对市场走势的前瞻性判断能力，提升交易决策的预见性。',
      difficulty: 'medium',
      patterns: [...ALL_PATTERNS],
      predictionWindow: 5,
      evaluationMetrics: single('directionAccuracy', 70, '预测准确度'),
      benefits: ['建立形态与走势的关联认知', '提升趋势判断的准确性', '为实盘交易提供决策依据'],
    },
    {
      day: 4,
      mode: 'trading',
      title: '交易实战训练 - 反转形态交易',
      description: '针对6种反转形态进行模拟交易训练。学习在形态出现时如何选择入场和出场点、做好风险控制（包括止损止盈、仓位管理），体验真实交易决策过程。',
      difficulty: 'medium',
      patterns: [...REVERSAL_PATTERNS],
      patternDistribution: { ...REVERSAL_DISTRIBUTION },
      tradeDays: 25,
      evaluationMetrics: single('returnRate', 5, '交易收益率'),
      benefits: ['掌握反转形态的交易时机选择', '学习风险控制与仓位管理', '积累模拟交易实战经验'],
    },
    {
      day: 5,
      mode: 'trading',
      title: '交易实战进阶 - 突破形态交易',
      description: '针对5种突破形态进行高难度交易训练。挑战更高的收益目标，优化交易策略，提升在复杂市场环境下的交易能力。',
      difficulty: 'hard',
      patterns: [...BREAKOUT_PATTERNS],
      patternDistribution: { ...BREAKOUT_DISTRIBUTION },
      tradeDays: 25,
      evaluationMetrics: single('returnRate', 5, '交易收益率'),
      benefits: ['掌握突破形态的高效交易策略', '提升复杂行情下的应变能力', '建立稳定的交易盈利模式'],
    },
    {
      day: 6,
      mode: 'comprehensive',
      title: '综合技能强化 - 11种形态混合训练',
      description: '综合运用识别、预测、交易三项技能，在随机出现的形态中快速做出判断和决策，检验综合实战能力。',
      difficulty: 'hard',
      patterns: [...ALL_PATTERNS],
      mixConfig: mix(4, 3, 4),
      evaluationMetrics: comprehensiveMetrics([36, 27, 37]),
      benefits: ['检验6天训练成果', '提升实战应变能力', '为终极挑战做好准备'],
    },
    {
      day: 7,
      mode: 'comprehensive',
      title: '终极挑战 - 专家级综合考核',
      description: '特训营最终考核！在更高难度下完成识别、预测、交易全流程挑战。综合评估您的K线形态交易能力。',
      difficulty: 'expert',
      patterns: [...ALL_PATTERNS],
      mixConfig: mix(2, 2, 7),
      evaluationMetrics: comprehensiveMetrics([18, 18, 64]),
      benefits: ['完成7天特训营全部训练', '获得7天特训最终报告', '开启专业交易者之路'],
    },
  ]
}

/** The seven plans before the level adjustment. */
export function generateTrainingPlans(): TrainingPlan[] {
  return drafts().map((d) => ({ ...d, segmentCount: SEGMENTS_PER_DAY, passingScore: PASSING_SCORE, scoringRule: { ...SCORING[d.mode] } }))
}

interface LevelRow {
  factor: number
  /** Difficulty of days 1-2, 3-5, 6 and 7. */
  difficulty: [Difficulty, Difficulty, Difficulty, Difficulty]
  tips: string[]
}

const LEVELS: Record<UserLevel, LevelRow> = {
  beginner: {
    factor: 0.9,
    difficulty: ['easy', 'easy', 'medium', 'hard'],
    tips: ['建议多观察经典形态的典型案例', '重点关注形态的完整性和清晰度', '结合成交量变化进行判断', '不要急于交易，先学会识别'],
  },
  intermediate: {
    factor: 1.0,
    difficulty: ['easy', 'medium', 'hard', 'expert'],
    tips: ['尝试在不同市场环境下识别形态', '注意形态的变异和复杂情况', '结合技术指标进行验证', '开始尝试简单的交易策略'],
  },
  advanced: {
    factor: 1.1,
    difficulty: ['medium', 'medium', 'hard', 'expert'],
    tips: ['关注形态出现的位置和市场背景', '学会识别假突破和诱多诱空', '制定完整的交易计划', '严格控制风险和仓位'],
  },
  expert: {
    factor: 1.2,
    difficulty: ['medium', 'hard', 'expert', 'expert'],
    tips: ['在复杂环境中寻找交易机会', '运用多种分析方法相互验证', '灵活调整交易策略', '追求风险最小化和收益最大化'],
  },
}

const PERCENT_TARGETS = new Set(['accuracy', 'directionAccuracy', 'recognition', 'prediction'])
const RETURN_TARGETS = new Set(['returnRate', 'trading'])

// Half-up on the decimal value (0.9 × 70 is 62.99999… in binary, read as 63).
const roundHalfUp = (value: number): number => Math.floor(Number(value.toPrecision(12)) + 0.5)

function levelRow(level: string): LevelRow {
  // An unknown level: factor 1 and the intermediate row.
  return Object.hasOwn(LEVELS, level) ? LEVELS[level as UserLevel] : LEVELS.intermediate
}

export function getPersonalizedTips(level: string): string[] {
  return [...levelRow(level).tips]
}

function dayBand(day: number): number {
  if (day <= 2) return 0
  if (day <= 5) return 1
  return day === 6 ? 2 : 3
}

function adjustMetrics(metrics: EvaluationMetrics, factor: number): EvaluationMetrics {
  const adjusted: EvaluationMetrics = { ...metrics }
  for (const [name, metric] of Object.entries(metrics)) {
    if (typeof metric !== 'object') continue
    let target = metric.target
    if (PERCENT_TARGETS.has(name)) target = roundHalfUp(target * factor)
    else if (RETURN_TARGETS.has(name)) target = roundHalfUp(target * factor * 10) / 10
    adjusted[name] = { ...metric, target }
  }
  return adjusted
}

export function adjustPlansByUserLevel(plans: readonly TrainingPlan[], level: string): TrainingPlan[] {
  const row = levelRow(level)
  return plans.map((plan) => ({
    ...plan,
    difficulty: row.difficulty[dayBand(plan.day)],
    passingScore: roundHalfUp(plan.passingScore * row.factor),
    evaluationMetrics: adjustMetrics(plan.evaluationMetrics, row.factor),
    personalized_tips: [...row.tips],
  }))
}
