// What the trading segment's panels and result card show, as plain rows.
import { fixed2 } from '../numbers'
import type { CampTrade, TradingState } from './camp-account'
import { ALL_WIN, tradingAssessment, tradingVerdict, type AssessmentLine, type TradingScore, type Verdict } from './camp-trading-score'

const signedPercent = (value: number): string => `${value > 0 ? '+' : ''}${fixed2(value)}%`
const wan = (amount: number): string => `¥${fixed2(amount / 10000)}万`
const lots = (shares: number): number => Math.floor(shares / 100)

export interface PanelRow {
  label: string
  value: string
  tone?: 'rise' | 'fall'
}

const tone = (value: number): 'rise' | 'fall' | undefined => (value > 0 ? 'rise' : value < 0 ? 'fall' : undefined)

/** The figures beside the chart while trading. */
export function tradingPanel(state: TradingState): PanelRow[] {
  const holding = state.stockHeld > 0
  return [
    { label: '当前K线', value: `${state.currentIndex + 1} / ${state.allklineData.length}` },
    { label: '交易状态', value: holding ? '持仓中' : '可买入' },
    ...(holding
      ? [
          { label: '持仓盈亏', value: signedPercent(state.currentProfitRate), tone: tone(state.currentProfitRate) },
          { label: '持仓天数', value: String(state.holdingDays) },
        ]
      : []),
    { label: '初始资金', value: wan(state.initialCapital) },
    { label: '可用资金', value: wan(state.currentCapital) },
    { label: '净资产', value: wan(state.netAssetValue) },
    { label: '持股数量', value: `${lots(state.stockHeld)}手` },
    { label: '总收益率', value: signedPercent(state.totalReturnRate), tone: tone(state.totalReturnRate) },
    { label: '交易次数', value: String(state.transactions.length) },
  ]
}

/** One line of "交易记录", newest first as the trades are kept. */
export function tradeRow(trade: CampTrade): string[] {
  return [trade.date, trade.action, `${Math.round(trade.ratio * 100)}%`, `${lots(trade.shares)}手`, `¥${fixed2(trade.price)}`, signedPercent(trade.profitRate)]
}

export interface ResultCardView {
  verdict: Verdict
  score: string
  summary: PanelRow[]
  assessment: AssessmentLine[]
  feedback: string[]
}

export function resultCardView(score: TradingScore): ResultCardView {
  return {
    verdict: tradingVerdict(score.totalScore, score.maxScore),
    score: String(score.totalScore),
    summary: [
      { label: '收益率', value: signedPercent(score.userProfitRate), tone: tone(score.userProfitRate) },
      { label: '盈亏比', value: score.profitLossRatio === ALL_WIN ? '全胜' : String(score.profitLossRatio) },
      { label: '胜率', value: `${score.winRate}% (${score.winCount}/${score.totalTrades}笔)` },
      { label: '仓位管理', value: `平均仓位 ${score.avgPositionRatio}%` },
      { label: '最大回撤', value: `${fixed2(score.maxDrawdown)}%` },
      { label: '总振幅', value: `可交易段 ${score.amplitude}%` },
    ],
    assessment: tradingAssessment(score),
    feedback: score.feedback,
  }
}
