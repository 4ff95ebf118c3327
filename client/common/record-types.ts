// Records shared by the trading rules, the results engine and the pages that show runs.
// Field names and order are those of the stored and uploaded JSON: do not rename or reorder.

export type TradeAction = '买入' | '卖出'

export const BUY: TradeAction = '买入'
export const SELL: TradeAction = '卖出'

// One trade. Lists of transactions run newest first.
export interface Transaction {
  date: string
  price: number
  shares: number
  action: TradeAction
  // Sales only: the price of the most recent buy before the sale (0 when there was none).
  lastprice?: number
  ratio: number
}

export type GoalName = 'totalReturnRate' | 'maxDrawdown' | 'winRate' | 'profitLossRatio'

export interface GoalRecord {
  title: string
  name: GoalName
  value: string
}

export const ALL_WIN = '全胜'

// The saved outcome of one run; figures marked "text" carry two decimals.
export interface ResultRecord {
  selectedTargets: GoalRecord[] | ''
  pkid?: string
  session_id: string
  openid?: string
  newstartDate: string
  startDate: string
  endDate: string
  stockName: string
  stockCode: string
  totalReturnRate: number
  netAssetValue: string | number
  totalInvestment: number
  winRate: string | 0
  profitLossRatio: string | 0
  tradeCount: number
  trainingDays: number
  maxDrawdown: string
  priceChange: string
  priceAmplitude: string
  // Buying and holding the same window, in percent (text); records made before it lack it.
  holdReturnRate?: string
  transactions: Transaction[]
}

// Completion date YYYYMMDD → that day's records, oldest first.
export type RecordBook = Record<string, ResultRecord[]>

// The cash account of one run. Pages (training, battle, race) keep these fields in their own
// state, so the field names are the pages' names.
export interface Account {
  totalInvestment: number
  balance: number
  stockHeld: number
  // A number until the first revaluation, then text with two decimals.
  netAssetValue: number | string
  totalReturnRate: number
  holdingProfitRate: number
  holdingFunds: number
  transactions: Transaction[]
  boughtToday: boolean
  soldToday: boolean
  canBuy: boolean
  canSell: boolean
  maxSharesToBuy: number
}

// The fields of the stored user record that the results engine reads or changes.
export interface UserRecord {
  openid?: string
  wealth?: number | string
  trainCount?: number | string
  [field: string]: unknown
}
