// The records list as a table for export: each shown row with the figures of its record.
import type { RecordBook, ResultRecord } from '../record-types'
import { reviewLookup, type RecordRow } from './record-rows'

export const CSV_HEADER = [
  '序号', '日期', '标的', '股票代码', '开始日期', '结束日期', '收益率(%)', '最大回撤(%)', '胜率(%)', '盈亏比',
  '交易次数', '训练天数', '投入资金(元)', '资产净值(元)', '训练ID',
]

const recordOfRow = (book: RecordBook, row: RecordRow): Partial<ResultRecord> => {
  const found = reviewLookup(book, [row], row.index)
  return 'record' in found ? found.record : {}
}

/** The header and one line per row, in the rows' order; a row without its record keeps its own columns. */
export function recordsTable(book: RecordBook, rows: readonly RecordRow[]): unknown[][] {
  return [
    CSV_HEADER,
    ...rows.map((row) => {
      const record = recordOfRow(book, row)
      const trades = Array.isArray(record.transactions) ? record.transactions.length : record.tradeCount
      return [
        row.index, row.date, row.stock, record.stockCode, record.startDate, record.endDate, row.returnRate, record.maxDrawdown,
        record.winRate, record.profitLossRatio, trades, record.trainingDays, record.totalInvestment, record.netAssetValue, row.session_id,
      ]
    }),
  ]
}

/** "训练记录_20240105-20240109.csv" for a period, "训练记录.csv" for the whole book. */
export function csvFileName(startDate: string, endDate: string): string {
  const compact = (date: string) => date.replace(/-/g, '')
  return startDate || endDate ? `训练记录_${compact(startDate)}-${compact(endDate)}.csv` : '训练记录.csv'
}
