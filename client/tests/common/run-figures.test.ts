import { describe, expect, it } from 'vitest'
import type { Bar } from '../../chart/bar'
import { CD } from '../../common/drawdown'
import { CAA } from '../../common/price-range'
import type { Transaction } from '../../common/record-types'
import { saleOutcomes } from '../../common/sale-outcomes'
import { barsFromCloses } from './bars'

const buy = (date: string, price: number, shares: number): Transaction => ({ date, price, shares, action: '买入', ratio: 1 })
const sell = (date: string, price: number, shares: number, lastprice: number): Transaction => ({
  date,
  price,
  shares,
  action: '卖出',
  lastprice,
  ratio: 1,
})

describe('sale outcomes', () => {
  it.each<[string, Transaction[], string | 0, string | 0]>([
    ['no trade', [], 0, 0],
    ['buys only', [buy('1', 10, 100)], 0, 0],
    ['one winning sale', [sell('2', 11, 1000, 10), buy('1', 10, 1000)], '100.00', '全胜'],
    [
      '+2,000, −1,000 and a sale at the buy price',
      [sell('6', 10, 100, 10), sell('4', 9, 1000, 10), sell('2', 12, 1000, 10)],
      '33.33',
      '2.00',
    ],
    ['only sales at the buy price', [sell('2', 10, 100, 10)], '0.00', 0],
    ['prices stored as text', [sell('2', '11' as unknown as number, 1000, '10' as unknown as number)], '100.00', '全胜'],
  ])('%s', (_, transactions, winRate, profitLossRatio) => {
    expect(saleOutcomes(transactions)).toEqual({ winRate, profitLossRatio })
  })

  it('each sale is judged against the most recent buy, not the average cost', () => {
    // Buy 1,000 at 10, sell 500 at 12, buy 500 at 11, sell 1,000 at 10: the second sale loses 1,000.
    const transactions = [sell('4', 10, 1000, 11), buy('3', 11, 500), sell('2', 12, 500, 10), buy('1', 10, 1000)]
    expect(saleOutcomes(transactions)).toEqual({ winRate: '50.00', profitLossRatio: '1.00' })
  })
})

describe('maximum drawdown on the run equity curve', () => {
  const window = barsFromCloses([10, 12, 9, 11])

  it('10,000 bought at 10, closes 12, 9, 11, sold at 11: 25.00 from the peak of 120,000', () => {
    const transactions = [sell('20240104', 11, 10000, 10), buy('20240101', 10, 10000)]
    expect(CD(window, transactions, 100000)).toBe('25.00')
  })

  it.each<[string, number[], Transaction[], string]>([
    ['no trade', [10, 12, 9, 11], [], '0.00'],
    ['a fall right after the start counts from the initial capital', [10, 8, 9], [buy('20240101', 10, 10000)], '20.00'],
    ['half the cash bought at 12, close 9: 15% of the account', [10, 12, 9, 11], [buy('20240102', 12, 5000)], '15.00'],
    ['sold before the fall', [10, 12, 6], [sell('20240102', 12, 10000, 10), buy('20240101', 10, 10000)], '0.00'],
  ])('%s', (_, closes, transactions, drawdown) => {
    expect(CD(barsFromCloses(closes), transactions, 100000)).toBe(drawdown)
  })

  it('a holding kept after a refused closing sale is valued at the last close', () => {
    const bars = barsFromCloses([10, 9])
    expect(CD(bars, [buy('20240101', 10, 10000)], 100000)).toBe('10.00')
  })
})

describe('price change and amplitude of the window', () => {
  it('21 bars opening at 10.00, last close 12.00, high 12.50, low 9.50', () => {
    const bars: Bar[] = Array.from({ length: 21 }, (_, i) => [`202402${String(i + 1).padStart(2, '0')}`, 11, 11, 10, 12, 100])
    bars[0] = ['20240201', 10, 10.5, 10, 10.8, 100]
    bars[7] = ['20240208', 11, 12, 11, 12.5, 100]
    bars[12] = ['20240213', 10, 9.8, 9.5, 10.2, 100]
    bars[20] = ['20240221', 11.5, 12, 11.4, 12.1, 100]
    expect(CAA(bars)).toEqual({ priceChange: '20.00', priceAmplitude: '30.00' })
  })

  it.each<[string, Bar[]]>([
    ['an empty window', []],
    ['a zero open', [['20240101', 0, 10, 9, 11, 1]]],
  ])('%s gives zeros, never NaN', (_, bars) => {
    expect(CAA(bars)).toEqual({ priceChange: '0.00', priceAmplitude: '0.00' })
  })
})
