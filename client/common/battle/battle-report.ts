// The result page's comparison of both players and the analysis request built from it.

import { compareGoal, getActualValue, goalUnit, type GoalFigures } from '../goals'
import { fixed1, fixed2, round1, round2, toNumber } from '../numbers'
import { ALL_WIN, BUY, SELL, type GoalRecord, type ResultRecord, type Transaction } from '../record-types'
import { TRAINING_FEATURES } from '../report-prompt'

type Side = Partial<ResultRecord> | null | undefined

const trades = (record: Side): Transaction[] => (record && Array.isArray(record.transactions) ? record.transactions : [])
const DAY_MS = 86400000

function dayOf(date: string): number {
  const d = String(date).replace(/\D/g, '')
  return d.length === 8 ? Date.UTC(Number(d.slice(0, 4)), Number(d.slice(4, 6)) - 1, Number(d.slice(6, 8))) : Number.NaN
}

// Each sale pairs with the most recent unmatched buy (oldest to newest); whole days rounded up,
// weighted by the buy's ratio.
export function holdingPeriod(transactions: readonly Transaction[]): number {
  const open: Transaction[] = []
  let weighted = 0
  let weights = 0
  for (const t of [...transactions].reverse()) {
    if (t.action === BUY) open.push(t)
    else if (t.action === SELL) {
      const buy = open.pop()
      if (!buy) continue
      const days = Math.ceil((dayOf(t.date) - dayOf(buy.date)) / DAY_MS)
      if (!Number.isFinite(days)) continue
      weighted += days * toNumber(buy.ratio)
      weights += toNumber(buy.ratio)
    }
  }
  return weights > 0 ? round1(weighted / weights) : 0
}

export function averagePosition(transactions: readonly Transaction[]): number {
  const buys = transactions.filter((t) => t.action === BUY)
  return buys.length ? round1((buys.reduce((sum, t) => sum + toNumber(t.ratio), 0) / buys.length) * 100) : 0
}

// Each sale's change from the latest buy before it, in percent: the rises average into the gain,
// the falls (as positive values) into the loss.
export function tradeTiming(transactions: readonly Transaction[]): { gain: number; loss: number } {
  const gains: number[] = []
  const losses: number[] = []
  for (const t of transactions) {
    const base = toNumber(t.lastprice)
    if (t.action !== SELL || !(base > 0)) continue
    const change = ((toNumber(t.price) - base) / base) * 100
    if (change > 0) gains.push(change)
    else if (change < 0) losses.push(-change)
  }
  const mean = (values: number[]) => (values.length ? round2(values.reduce((a, b) => a + b, 0) / values.length) : 0)
  return { gain: mean(gains), loss: mean(losses) }
}

const ratioRank = (value: unknown): number => (value === ALL_WIN ? Number.POSITIVE_INFINITY : toNumber(value))

export interface Comparison {
  returnDiff: number
  drawdownDiff: number
  winRateDiff: number
  tradeCountDiff: number
  betterReturn: 'user1' | 'user2'
  betterRisk: 'user1' | 'user2'
  betterConsistency: 'user1' | 'user2'
  holding: [number, number]
  position: [number, number]
  timing: [{ gain: number; loss: number }, { gain: number; loss: number }]
}

export function compareSides(own: Side, rival: Side): Comparison {
  const n = (record: Side, field: keyof ResultRecord) => toNumber(record?.[field])
  return {
    returnDiff: round2(n(own, 'totalReturnRate') - n(rival, 'totalReturnRate')),
    drawdownDiff: round2(n(own, 'maxDrawdown') - n(rival, 'maxDrawdown')),
    winRateDiff: round2(n(own, 'winRate') - n(rival, 'winRate')),
    tradeCountDiff: trades(own).length - trades(rival).length,
    betterReturn: n(own, 'totalReturnRate') > n(rival, 'totalReturnRate') ? 'user1' : 'user2',
    betterRisk: n(own, 'maxDrawdown') < n(rival, 'maxDrawdown') ? 'user1' : 'user2',
    betterConsistency: ratioRank(own?.profitLossRatio) > ratioRank(rival?.profitLossRatio) ? 'user1' : 'user2',
    holding: [holdingPeriod(trades(own)), holdingPeriod(trades(rival))],
    position: [averagePosition(trades(own)), averagePosition(trades(rival))],
    timing: [tradeTiming(trades(own)), tradeTiming(trades(rival))],
  }
}

const LABELS: Record<string, string> = {
  session_id: '对战训练ID',
  totalReturnRate: '总收益率',
  netAssetValue: '最终净值',
  totalInvestment: '初始资金',
  winRate: '交易胜率',
  profitLossRatio: '盈亏比',
  tradeCount: '交易次数',
  trainingDays: '训练天数',
  maxDrawdown: '最大回撤',
  priceChange: '总涨跌幅',
  priceAmplitude: '总振幅',
  transactions: '交易记录',
}
const LEFT_OUT = new Set(['openid', 'newstartDate', 'startDate', 'endDate', 'stockName', 'stockCode'])
const SHOWN_TRADES = 6

// One side's record for the request: relabelled, without its window, with its six newest trades.
export function rawData(record: Side): string {
  const out: Record<string, unknown> = {}
  for (const [field, value] of Object.entries(record ?? {})) {
    if (LEFT_OUT.has(field)) continue
    if (field === 'transactions') {
      const list = trades(record).slice(0, SHOWN_TRADES)
      out[LABELS[field]] = list.length
        ? list.map((t) => ({ 交易日期: t.date, 操作类型: t.action, 成交价格: t.price, 仓位比例: round2(toNumber(t.ratio) * 100), 交易数量: t.shares }))
        : '无交易记录'
    } else out[LABELS[field] ?? field] = value
  }
  out['平均仓位'] = `${averagePosition(trades(record))}%`
  return JSON.stringify(out, null, 2)
}

const FENCE = '```'

function goalLines(goal: GoalRecord, figures: GoalFigures): string[] {
  const actual = getActualValue(goal.name, figures)
  const unit = actual === ALL_WIN ? '' : goalUnit(goal.name)
  return [`- ${goal.title}（目标值：${goal.value}${goalUnit(goal.name)}）`, `实际达成：${actual}${unit}`, `达成状态：${compareGoal(goal, figures) ? '已达成' : '未达成'}`]
}

export function battleQuestion(own: Side, rival: Side, goals: readonly GoalRecord[]): string {
  const c = compareSides(own, rival)
  const o = own ?? {}
  return [
    '# 股票K线对战训练分析与建议报告生成指令',
    '## 训练环境说明',
    '用户使用澄岳训练营进行股票K线模拟训练，训练模式是对战训练，环境特征包含：',
    '- 对战训练：本次对战是随机选对手，进行实时PK，收益比拼',
    '- 匿名化训练：隐藏股票代码/名称、无时间显示',
    '- 核心展示要素：日K线（开/收/高/低价）、技术指标（MA/BOLL/VOL/RSI/KDJ/MACD）',
    '- 交易规则：买卖按当日收盘价结算',
    '- 可结合以下澄岳训练营功能制定训练计划：',
    ...TRAINING_FEATURES.map((line) => line.trimEnd()),
    '# 对战分析报告基础数据',
    '##双方对战结果数据',
    `• 标的股票：${o.stockCode ?? ''}-${o.stockName ?? ''}`,
    `• 对战周期：${o.startDate ?? ''}-${o.endDate ?? ''}`,
    '• 我方原始数据',
    `${FENCE}json`,
    rawData(own),
    FENCE,
    '• 对手方原始数据 ',
    `${FENCE}json`,
    rawData(rival),
    FENCE,
    '## 核心对比指标',
    `• 收益率差：${fixed2(c.returnDiff)}%`,
    `• 回撤控制差：${fixed2(c.drawdownDiff)}%`,
    `• 胜率差：${fixed2(c.winRateDiff)}%`,
    `• 交易频率差：${c.tradeCountDiff}次`,
    '## 优势分析',
    `• 收益优势方：${c.betterReturn}`,
    `• 风控优势方：${c.betterRisk}`,
    `• 策略稳定性：${c.betterConsistency}`,
    '## 行为对比',
    '1. 持仓周期：',
    `• 我方平均：${fixed1(c.holding[0])}天`,
    `• 对手平均：${fixed1(c.holding[1])}天`,
    '2. 仓位管理：',
    `• 我方平均仓位：${fixed1(c.position[0])}%`,
    `• 对手平均仓位：${fixed1(c.position[1])}%`,
    '3. 买卖时机：',
    `• 我方平均盈利：${fixed2(c.timing[0].gain)}%`,
    `• 对手平均盈利：${fixed2(c.timing[1].gain)}%`,
    `• 我方平均亏损：${fixed2(c.timing[0].loss)}%`,
    `• 对手平均亏损：${fixed2(c.timing[1].loss)}%`,
    '## 用户设定本次训练目标',
    ...(goals.length ? goals.flatMap((goal) => goalLines(goal, o as GoalFigures)) : ['本次训练未设置具体目标']),
  ].join('\n')
}

// The result page's goal rows: "全胜" as it stands, the ratio with 2 decimals, the rest with 1.
export function goalRow(goal: GoalRecord, figures: GoalFigures): { title: string; met: boolean; actual: string; target: string } {
  const value = figures[goal.name]
  const ratio = goal.name === 'profitLossRatio'
  const actual = ratio && value === ALL_WIN ? ALL_WIN : ratio ? fixed2(toNumber(value)) : `${fixed1(toNumber(value))}%`
  return { title: goal.title, met: compareGoal(goal, figures), actual, target: `${goal.value}${goalUnit(goal.name)}` }
}
