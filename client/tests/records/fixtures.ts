import type { RecordBook, ResultRecord } from '../../common/record-types'

export const rec = (fields: Partial<ResultRecord>): ResultRecord =>
  ({ session_id: 's', stockName: '股票', startDate: '20200101', endDate: '20200301', ...fields }) as ResultRecord

/** One record per return, on consecutive days of January 2024. */
export function bookOfReturns(returns: readonly number[]): RecordBook {
  const book: RecordBook = {}
  returns.forEach((totalReturnRate, i) => {
    book[`202401${String(i + 1).padStart(2, '0')}`] = [rec({ session_id: `s${i + 1}`, totalReturnRate })]
  })
  return book
}
