// The guide's fixed texts: indicators of the comparison, scoring rules, the plan overview and tips.

export const GUIDE_SECTIONS = ['系统概述', '形态解析', '计分规则', '训练计划'] as const

export const GUIDE_DESCRIPTION = '基于真实股票数据的专业K线形态训练系统，通过7天系统化训练，帮助您快速掌握11种经典K线形态的识别、预测和交易决策能力。'
export const GUIDE_ITEM_TITLES = ['形态识别训练', '走势预测训练', '模拟交易训练', '综合训练模式']

export const COMPARISON_INDICATORS: [name: string, text: string][] = [
  ['绝对收益', '训练期间的总收益率'],
  ['交易胜率', '盈利交易占总交易的比例'],
  ['最大回撤', '从峰值到谷值的最大跌幅（越低越好）'],
  ['盈亏比', '平均盈利与平均亏损的比率（999表示全胜）'],
  ['仓位管理', '平均仓位比例，反映风险控制能力'],
]

export const LEVEL_BANDS = '等级划分：白金(≥80分)、金牌(60-79分)、银牌(40-59分)、铜牌(40分以下)'

export const EXPLANATION_PARTS = [
  { field: 'composition', icon: '📐', title: '形态特征' },
  { field: 'meaning', icon: '💡', title: '市场含义' },
  { field: 'significance', icon: '🎯', title: '技术意义' },
  { field: 'operation', icon: '📈', title: '操作策略' },
] as const

export interface ScoringBlock {
  title: string
  lines: string[]
}

export const SCORING_BLOCKS: ScoringBlock[] = [
  {
    title: '识别训练（第1-2天）',
    lines: ['每答对一题 +10分，答错不扣分', '每天11道题，满分110分', '70分及格', '示例：答对8题、答错3题 = 80分'],
  },
  {
    title: '预测训练（第3天）',
    lines: ['每预测对一题方向 +10分，预测错误不扣分', '每天11道题，满分110分', '预测训练需要判断形态出现后5根K线的走势方向（上涨/下跌/震荡）'],
  },
  {
    title: '交易训练（第4-5天）',
    lines: [
      '收益率 × 2 = 得分（每题最高10分）',
      '示例：收益 +5% → 10分；收益 +3% → 6分；收益 -2% → 0分',
      '交易训练以收益率为唯一评分标准，亏损交易不得分',
      '盈亏比显示999表示全胜（所有卖出交易均盈利，无亏损）',
    ],
  },
  { title: '综合训练（第6-7天）', lines: ['第6天：识别4题 + 预测3题 + 交易4题', '第7天：识别2题 + 预测2题 + 交易7题'] },
]

export const SCORING_SUMMARY = '每天满分110分，及格线70分'

export const PLAN_MODES = [
  '识别训练 · 简单难度',
  '识别训练 · 简单难度',
  '预测训练 · 中等难度',
  '交易训练 · 中等难度',
  '交易训练 · 高级难度',
  '综合训练 · 高级难度',
  '综合训练 · 专家难度',
]

export const PLAN_TIPS = [
  '每天训练时间约15-30分钟，建议固定时间训练',
  '认真阅读形态解析，理解形态特征和市场含义',
  '交易训练时注意风险控制，合理设置止损止盈',
  '完成训练后查看报告，分析薄弱环节',
  '可回看历史训练报告，强化薄弱形态',
]
