// The tips shown under "训练提示" while a question is open, by segment kind and user level.

type Level = 'beginner' | 'intermediate' | 'advanced' | 'expert'

const TIPS: Record<'recognition' | 'prediction', Record<Level, readonly string[]>> = {
  recognition: {
    beginner: ['仔细观察K线的实体大小和影线长度', '注意形态出现的整体趋势背景', '结合成交量变化进行判断', '多练习，熟能生巧'],
    intermediate: ['关注形态的完整性和有效性', '学会识别形态的变异情况', '结合其他技术指标进行验证', '注意形态出现的位置和时机'],
    advanced: ['在复杂环境中寻找交易机会', '运用多种分析方法相互验证', '灵活调整交易策略', '追求风险最小化和收益最大化'],
    expert: ['把握市场情绪和资金流向', '识别主力资金的操盘意图', '制定完整的交易体系', '保持纪律性和执行力'],
  },
  prediction: {
    beginner: ['观察形态出现后的第一根K线方向', '注意成交量是否配合形态', '结合前期趋势判断后续走势', '形态出现后不要急于判断，多观察几根K线'],
    intermediate: ['分析形态的强度和可靠性', '关注形态出现的位置（高位/低位）', '结合均线系统判断趋势', '注意市场情绪和资金流向'],
    advanced: ['综合运用多种技术形态', '识别假突破和真突破', '结合大盘走势进行判断', '控制预测的时间周期'],
    expert: ['预判主力的操盘节奏', '把握市场的转折点', '建立概率思维，不追求绝对准确', '持续优化预测模型'],
  },
}

/** One tip drawn uniformly; an unknown level uses `intermediate`. Trading segments have none. */
export function pickTip(kind: string, level: string, random: () => number = Math.random): string {
  const table = kind === 'prediction' ? TIPS.prediction : kind === 'recognition' ? TIPS.recognition : null
  if (!table) return ''
  const tips = table[level as Level] ?? table.intermediate
  return tips[Math.min(tips.length - 1, Math.floor(random() * tips.length))]
}
