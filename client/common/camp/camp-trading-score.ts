// Scoring a finished trading segment by its return, the figures of its trades, the advice texts and
// the assessment lines of the result card.
import { round2, toNumber } from '../numbers'
import type { CampTrade, TradingState } from './camp-account'
import type { CampSegment } from './camp-segment'

export const ALL_WIN = 999

export interface TradeFigures {
  winRate: number
  winCount: number
  totalTrades: number
  profitLossRatio: number
  avgPositionRatio: number
}

export interface TradingScore extends TradeFigures {
  totalScore: number
  maxScore: number
  userProfitRate: number
  amplitude: number
  maxDrawdown: number
  feedback: string[]
}

export const isSale = (trade: Pick<CampTrade, 'action'>): boolean => trade.action === '卖出' || trade.action === '自动卖出'

/** Win rate over the sells, profit-loss ratio (999 for wins without a loss) and the mean position. */
export function tradeFigures(trades: readonly CampTrade[]): TradeFigures {
  const sells = trades.filter(isSale)
  const wins = sells.filter((t) => t.profit > 0)
  const won = wins.reduce((sum, t) => sum + t.profit, 0)
  const lost = Math.abs(sells.filter((t) => !(t.profit > 0)).reduce((sum, t) => sum + t.profit, 0))
  const ratios = trades.filter((t) => typeof t.ratio === 'number')
  return {
    winRate: sells.length ? round2((wins.length / sells.length) * 100) : 0,
    winCount: wins.length,
    totalTrades: sells.length,
    profitLossRatio: lost > 0 ? round2(won / lost) : won > 0 ? ALL_WIN : 0,
    avgPositionRatio: ratios.length ? round2(ratios.reduce((sum, t) => sum + 100 * t.ratio, 0) / ratios.length) : 0,
  }
}

/** Up to `maxScorePerTrade`, `scorePerProfit` points per percent of return; any gain earns at least 0.01. */
export function returnScore(returnRate: number, scorePerProfit: number, maxScorePerTrade: number): number {
  if (!(returnRate > 0)) return 0
  return Math.max(0.01, Math.min(maxScorePerTrade, round2(returnRate * scorePerProfit)))
}

const f2 = (n: number): string => n.toFixed(2)

function returnAdvice(a: number, score: number): string {
  if (a >= 5) return `🎉 盈利${f2(a)}%，超额完成目标！得分${score}分，表现卓越`
  if (a >= 2) return `✅ 盈利${f2(a)}%，达成盈利目标，得分${score}分`
  if (a > 0) return `📈 盈利${f2(a)}%，小幅盈利，得分${score}分，建议提高仓位利用率`
  if (a === 0) return '⚖️ 本次交易持平，得0分，建议优化入场时机选择'
  if (a <= -10) return `⚠️ 亏损${f2(Math.abs(a))}%，亏损较大，建议严格执行止损策略`
  return `📉 亏损${f2(Math.abs(a))}%，得0分，需总结失败原因`
}

function winRateAdvice(r: number): string {
  if (r >= 70) return `🎯 胜率${r}%优秀！交易决策准确性高，建议保持当前策略`
  if (r >= 60) return `✨ 胜率${r}%良好，可通过优化入场时机进一步提升`
  if (r >= 50) return `📊 胜率${r}%处于正常水平，建议只在形态确认度高时进场`
  if (r >= 30) return `📍 胜率${r}%偏低，建议加强形态识别训练，提高判断准确率`
  return `⚠️ 胜率${r}%过低，建议先暂停交易，回顾形态识别基础知识`
}

function ratioAdvice(p: number): string | null {
  if (p === ALL_WIN) return '🏆 全胜！所有交易均盈利，无亏损交易，盈亏结构完美'
  if (p >= 3) return `💎 盈亏比${p}卓越！盈利时赚得多，亏损时亏得少，风险收益比极佳`
  if (p >= 2) return `⭐ 盈亏比${p}优秀，盈利交易幅度大于亏损，继续保持`
  if (p >= 1.5) return `✅ 盈亏比${p}良好，风险收益比合理，可尝试让盈利更充分`
  if (p >= 1) return `📊 盈亏比${p}合格，建议设置更严格的止损，让盈利奔跑`
  if (p > 0) return `⚠️ 盈亏比${p}偏低，亏损幅度大于盈利，需优化止盈止损策略`
  return null
}

function drawdownAdvice(d: number): string {
  if (d <= 3) return `🛡️ 最大回撤${d}%控制极佳，风险意识强，资金曲线平稳`
  if (d <= 5) return `🔰 最大回撤${d}%控制优秀，风控能力出色`
  if (d <= 10) return `✅ 最大回撤${d}%控制良好，继续保持当前风控策略`
  if (d <= 15) return `⚡ 最大回撤${d}%偏大，建议设置单笔最大亏损限制`
  return `🚨 最大回撤${d}%过大！建议严格执行止损，单笔亏损不超过总资金2%`
}

function positionAdvice(b: number): string | null {
  if (b >= 40 && b <= 70) return `⚖️ 平均仓位${b}%，分仓操作合理，风险分散得当`
  if (b > 80) return `⚠️ 平均仓位${b}%偏重，建议适当分仓降低单一交易风险`
  if (b > 70) return `📊 平均仓位${b}%略高，可尝试分批建仓策略`
  if (b > 0 && b < 30) return `📉 平均仓位${b}%偏轻，资金利用率不足，可适当提高仓位`
  if (b >= 30) return `📈 平均仓位${b}%略低，在确认信号后可适当加仓`
  return null
}

export function tradingFeedback(returnRate: number, score: number, figures: TradeFigures, maxDrawdown: number): string[] {
  const lines = [returnAdvice(returnRate, score)]
  if (figures.totalTrades > 0) lines.push(winRateAdvice(figures.winRate))
  lines.push(ratioAdvice(figures.profitLossRatio) ?? '', drawdownAdvice(maxDrawdown), positionAdvice(figures.avgPositionRatio) ?? '')
  return lines.filter(Boolean)
}

/** The score record of a finished segment (the position already closed). */
export function scoreTrading(state: TradingState, segment: CampSegment): TradingScore {
  const a = state.totalReturnRate
  const score = returnScore(a, toNumber(segment.scoring?.scorePerProfit, 2), toNumber(segment.scoring?.maxScorePerTrade, 10))
  const figures = tradeFigures(state.transactions)
  return {
    totalScore: score,
    maxScore: toNumber(segment.scoring?.maxScorePerTrade, 10),
    userProfitRate: a,
    amplitude: toNumber(segment.maxAmplitude, 0),
    maxDrawdown: state.maxDrawdown,
    ...figures,
    feedback: tradingFeedback(a, score, figures, state.maxDrawdown),
  }
}

export interface Verdict {
  icon: string
  text: string
}

// The score is out of its maximum (10); the verdict bands are read on the same scale in percent.
export function tradingVerdict(score: number, maxScore: number): Verdict {
  const percent = maxScore > 0 ? (score / maxScore) * 100 : 0
  if (percent >= 70) return { icon: '🎉', text: '表现优秀！' }
  if (percent >= 40) return { icon: '💪', text: '继续努力！' }
  return { icon: '📖', text: '再接再厉！' }
}

export interface AssessmentLine {
  label: string
  icon: string
  text: string
}

export function tradingAssessment(score: TradingScore): AssessmentLine[] {
  const r = score.userProfitRate
  const w = score.winRate
  const d = score.maxDrawdown
  const p = score.profitLossRatio
  return [
    { label: '盈利能力', ...(r >= 5 ? { icon: '🏆', text: '超额完成目标' } : r >= 0 ? { icon: '✅', text: '实现正收益' } : { icon: '⚠️', text: '未能盈利' }) },
    { label: '胜率表现', ...(w >= 60 ? { icon: '🎯', text: '胜率优秀' } : w >= 40 ? { icon: '📍', text: '胜率合格' } : { icon: '📉', text: '胜率偏低' }) },
    { label: '风险控制', ...(d <= 10 ? { icon: '🛡️', text: '风控出色' } : d <= 20 ? { icon: '🔰', text: '风控合格' } : { icon: '⚡', text: '风险偏高' }) },
    {
      label: '盈亏结构',
      ...(p === ALL_WIN
        ? { icon: '🏆', text: '全胜！无亏损交易' }
        : p >= 2
          ? { icon: '⚖️', text: '盈亏比优秀' }
          : p >= 1
            ? { icon: '📊', text: '盈亏比合理' }
            : { icon: '📈', text: '盈亏比偏低' }),
    },
  ]
}
