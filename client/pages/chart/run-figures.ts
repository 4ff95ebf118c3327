// The figures of the chart pages as text: amounts in 万, lots, rates, progress and the trade list.
import { fixed2, toNumber } from '../../common/numbers'
import { LOT } from '../../common/lots'
import type { Transaction } from '../../common/record-types'

// An amount in units of 10,000 with two decimals; "0.00" when missing.
export const wan = (amount: unknown): string => fixed2(toNumber(amount) / 10000)

// Shares in lots with one decimal.
export const lots = (shares: unknown): string => (toNumber(shares) / LOT).toFixed(1)

export const rate = (value: unknown): string => fixed2(toNumber(value))

export const isPositive = (value: unknown): boolean => toNumber(value) >= 0

// The bar now shown among those to reveal; after the last one it stays at the last.
export const progressText = (currentIndex: number, totalTrainingDays: number): string =>
  `进度 ${Math.min(currentIndex + 1, totalTrainingDays)}/${totalTrainingDays}`

export interface TransactionRow {
  date: string
  action: string
  position: string
  lots: string
  price: string
}

export function transactionRows(transactions: readonly Transaction[]): TransactionRow[] {
  return transactions.map((t) => ({
    date: t.date,
    action: t.action,
    position: `仓位:${(100 * toNumber(t.ratio)).toFixed(1)}%`,
    lots: `${lots(t.shares)}手`,
    price: `¥${fixed2(toNumber(t.price))}`,
  }))
}

export const transactionHeader = (count: number): string => `交易记录（共${count}次）`

export const EMPTY_TRANSACTIONS_TEXT = '暂无交易记录，开始你的K线训练吧'
export const ANONYMOUS_NAME = '●●●●●'
export const ANONYMOUS_CODE = '******'
