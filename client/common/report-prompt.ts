// The prompt of a run's analysis report: the training environment, the run's figures and trades,
// and the goals with their verdicts. The report service reads this text as it stands.
import { actualWithUnit, compareGoal, goalUnit, type GoalFigures } from './goals'
import { percentText } from './numbers'
import type { GoalRecord, ResultRecord, Transaction } from './record-types'

// The program's training features, as every analysis request lists them.
export const TRAINING_FEATURES = [
  '1. 自选训练：在自选股池里，随机选股训练',
  '2. 随机训练：在全市场里随机选股训练 ',
  '3. 精选训练：选定某个股进行训练',
  '4. 强势训练：每周精选10个强势股，对强势股针对训练',
  '5. 对战训练：可邀请好友或随机选对手，进行实时PK，收益比拼',
  '6. 无限复盘：可回看训练时的走势图，买卖点，训练结果数据统计',
  '7. 无限重复训练：可对训练过的记录无限再次重复训练',
  '8. 仓位选择：训练时买卖仓位，可有100%/75%/50%/25%四档仓位选择',
  '9. 分析报告：用户每次训练后可查看报告，得到训练效果分析和建议',
  '10.训练目标设置：在以上五种训练模式里会在训练开始前要求先设置好训练目标，并训练结束后会有目标达成情况展示',
]

const ENVIRONMENT = [
  '# 请根据以下股票K线模拟训练结果生成分析报告,以下是生成指令：',
  '',
  '## 训练环境说明',
  '用户使用澄岳训练营进行股票K线模拟训练，环境特征包含：',
  '- 匿名化训练：隐藏股票代码/名称、无时间显示',
  '- 核心展示要素：日K线（开/收/高/低价）、技术指标（MA/BOLL/VOL/RSI/KDJ/MACD）',
  '- 交易规则：买卖按当日收盘价结算',
  '- 可结合以下澄岳训练营功能制定训练计划：',
  ...TRAINING_FEATURES,
  '',
  '## 基础训练数据',
]

const NO_GOALS = '本次训练未设置具体目标'

const text = (value: unknown): string => (value === undefined || value === null ? '' : String(value))

export function transactionLine(t: Transaction): string {
  return `${t.date} 操作${t.action} 仓位${percentText(Number(t.ratio))}% 数量${text(t.shares)}股 价格${text(t.price)}`
}

export function runLines(record: Partial<ResultRecord>): string[] {
  const transactions = Array.isArray(record.transactions) ? record.transactions : []
  return [
    `训练记录ID：${text(record.session_id)}`,
    `标的: ${text(record.stockName)} ${text(record.stockCode)}`,
    `时间范围: ${text(record.startDate)} - ${text(record.endDate)}`,
    `总训练天数: ${text(record.trainingDays)}天`,
    `总涨跌幅: ${text(record.priceChange)}%`,
    `总振幅: ${text(record.priceAmplitude)}%`,
    `初始投入: ${text(record.totalInvestment)}元`,
    `最终净值: ${text(record.netAssetValue)}元`,
    `绝对收益: ${text(record.totalReturnRate)}%`,
    `最大回撤: ${text(record.maxDrawdown)}%`,
    `交易胜率: ${text(record.winRate)}%`,
    `盈亏比: ${text(record.profitLossRatio)}`,
    '交易记录:',
    transactions.map(transactionLine).join('\n'),
  ]
}

function goalBlock(goal: GoalRecord, record: GoalFigures): string {
  const status = compareGoal(goal, record) ? '已达成' : '未达成'
  return (
    `\n- ${goal.title}（目标值：${goal.value}${goalUnit(goal.name)}）\n` +
    `  实际达成：${actualWithUnit(goal.name, record)}\n` +
    `  达成状态：${status}\n`
  )
}

export function reportPrompt(record: Partial<ResultRecord>, goals: readonly GoalRecord[]): string {
  const base = `\n${[...ENVIRONMENT, ...runLines(record)].map((line) => `${line}\n`).join('')}`
  const goalPart = goals.length ? goals.map((goal) => goalBlock(goal, record as GoalFigures)).join('\n') : NO_GOALS
  return `\n${base}\n\n## 用户设定本次训练目标\n${goalPart}\n`
}
