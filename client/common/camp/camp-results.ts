// The results of a camp day: one record per answered segment, and the submission built from them.
import { round2 } from '../numbers'
import type { CampTrade, TradingState } from './camp-account'
import type { TrainingMode } from './camp-day'
import { segmentLabels, type CampSegment, type SegmentKind } from './camp-segment'
import { isSale, tradeFigures, type TradingScore } from './camp-trading-score'

interface ResultLabels {
  segmentIndex: number
  patternType: string
  stockCode: string
  stockName: string
  startDate: string
  endDate: string
}

export interface AnswerResult extends ResultLabels {
  userAnswer: string
  correctAnswer: string
  isCorrect: boolean
  confidence: number
  segmentType: SegmentKind
}

export interface TradingDetails {
  entryIndex: number
  entryPrice: number
  exitIndex: number
  exitPrice: number
  totalReturnRate: number
  maxDrawdown: number
  winCount: number
  tradeCount: number
  winRate: number
  profitLossRatio: number
  avgPositionRatio: number
  transactions: CampTrade[]
}

export interface TradingResult extends ResultLabels {
  type: 'trading'
  isCorrect: boolean
  score: number
  maxScore: number
  userProfitRate: number
  tradingDetails: TradingDetails
}

export type DayResult = AnswerResult | TradingResult

const isTrading = (result: DayResult): result is TradingResult => (result as TradingResult).type === 'trading'

function labels(segment: CampSegment, segmentIndex: number, patternType: unknown): ResultLabels {
  const { startDate, endDate } = segmentLabels(segment)
  return {
    segmentIndex,
    patternType: String(patternType ?? ''),
    stockCode: String(segment.stockCode ?? ''),
    stockName: String(segment.stockName ?? ''),
    startDate,
    endDate,
  }
}

export function answerResult(segment: CampSegment, segmentIndex: number, kind: SegmentKind, userAnswer: string, correctAnswer: string): AnswerResult {
  return {
    ...labels(segment, segmentIndex, segment.patternType),
    userAnswer,
    correctAnswer,
    isCorrect: userAnswer === correctAnswer,
    confidence: Number(segment.confidence) || 0,
    segmentType: kind,
  }
}

/** The record a trading segment adds when its result card is left; 5 points or more count as right. */
export function tradingResult(segment: CampSegment, segmentIndex: number, state: TradingState, score: TradingScore): TradingResult {
  const figures = tradeFigures(state.transactions)
  return {
    ...labels(segment, segmentIndex, segment.patternType ?? segment.pattern),
    type: 'trading',
    isCorrect: score.totalScore >= 5,
    score: score.totalScore,
    maxScore: score.maxScore || 10,
    userProfitRate: state.totalReturnRate,
    tradingDetails: {
      entryIndex: state.entryIndex,
      entryPrice: state.entryPrice,
      exitIndex: state.exitIndex,
      exitPrice: state.exitPrice,
      totalReturnRate: state.totalReturnRate,
      maxDrawdown: state.maxDrawdown,
      winCount: figures.winCount,
      tradeCount: figures.totalTrades,
      winRate: figures.winRate,
      profitLossRatio: figures.profitLossRatio,
      avgPositionRatio: figures.avgPositionRatio,
      transactions: state.transactions,
    },
  }
}

export interface TradingSummary {
  avgReturnRate: number
  avgScore: number
  winRate: number
  profitLossRatio: number
  totalTrades: number
}

export interface DaySubmission {
  segments: Record<string, unknown>[]
  tradingSummary: TradingSummary | null
}

const shared = (r: DayResult) => ({
  patternType: r.patternType,
  stockCode: r.stockCode,
  stockName: r.stockName,
  startDate: r.startDate,
  endDate: r.endDate,
})

const mean = (values: readonly number[]): number => (values.length ? values.reduce((a, b) => a + b, 0) / values.length : 0)

/** Summary of a trading day over the trades of every segment. */
export function tradingSummary(results: readonly TradingResult[]): TradingSummary {
  const figures = tradeFigures(results.flatMap((r) => r.tradingDetails.transactions).filter(isSale))
  return {
    avgReturnRate: round2(mean(results.map((r) => r.userProfitRate))),
    avgScore: round2(mean(results.map((r) => r.score))),
    winRate: figures.winRate,
    profitLossRatio: figures.profitLossRatio,
    totalTrades: figures.totalTrades,
  }
}

const scoreOf = (r: DayResult): number => (isTrading(r) ? r.score : r.isCorrect ? 10 : 0)

/** The `segments` and `tradingSummary` of "submit_training" for the day's mode. */
export function buildSubmission(mode: TrainingMode, results: readonly DayResult[]): DaySubmission {
  if (mode === 'trading') {
    const trading = results.filter(isTrading)
    return {
      segments: trading.map((r, i) => ({
        segmentNumber: i + 1,
        ...shared(r),
        isCorrect: r.isCorrect,
        score: r.score ?? 0,
        maxScore: r.maxScore ?? 10,
        tradingDetails: {
          totalReturnRate: r.tradingDetails.totalReturnRate,
          maxDrawdown: r.tradingDetails.maxDrawdown,
          winCount: r.tradingDetails.winCount,
          tradeCount: r.tradingDetails.tradeCount,
          winRate: r.tradingDetails.winRate,
          profitLossRatio: r.tradingDetails.profitLossRatio,
          avgPositionRatio: r.tradingDetails.avgPositionRatio,
          transactions: r.tradingDetails.transactions,
        },
      })),
      tradingSummary: tradingSummary(trading),
    }
  }
  if (mode === 'comprehensive') {
    return {
      segments: results.map((r) => ({
        type: isTrading(r) ? 'trading' : r.segmentType,
        ...shared(r),
        isCorrect: r.isCorrect,
        score: scoreOf(r),
        maxScore: isTrading(r) ? r.maxScore : 10,
        ...(isTrading(r) ? { tradingDetails: r.tradingDetails } : { correctAnswer: r.correctAnswer, userAnswer: r.userAnswer }),
      })),
      tradingSummary: null,
    }
  }
  return {
    segments: results.map((r) => ({
      ...shared(r),
      correctAnswer: isTrading(r) ? '' : r.correctAnswer,
      userAnswer: isTrading(r) ? '' : r.userAnswer,
      isCorrect: r.isCorrect,
      score: scoreOf(r),
      maxScore: 10,
    })),
    tradingSummary: null,
  }
}
