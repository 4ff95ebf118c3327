import { describe, expect, it } from 'vitest'
import type { Bar } from '../../chart/bar'
import type { Transaction } from '../../common/record-types'
import { tradeMark, type ChartLayout } from '../../common/trade-marks'

const bar: Bar = ['20240105', 10, 10.5, 9.8, 10.9, 1000]

describe('trade marks', () => {
  it.each<[string, Transaction, ChartLayout, object]>([
    [
      'a 75% buy, portrait',
      { date: '20240105', price: 10.5, shares: 7500, action: '买入', ratio: 0.75 },
      'portrait',
      { coord: ['20240105', 9.8], name: 'B75', symbolRotate: 0, symbolOffset: [0, 10], label: { position: 'bottom' }, itemStyle: { color: '#ef232a' } },
    ],
    [
      'a sale of a third, landscape',
      { date: '20240105', price: 10.5, shares: 100, action: '卖出', lastprice: 10, ratio: 1 / 3 },
      'landscape',
      { coord: ['20240105', 10.9], name: 'S33', symbolRotate: 180, symbolOffset: [0, -6], symbolSize: 18, label: { position: 'top' }, itemStyle: { color: '#14b143' } },
    ],
  ])('%s', (_, trade, layout, expected) => {
    expect(tradeMark(trade, bar, layout)).toMatchObject(expected)
  })

  it('the portrait arrow keeps the series’ default size', () => {
    const trade: Transaction = { date: '20240105', price: 10.5, shares: 100, action: '买入', ratio: 1 }
    expect('symbolSize' in tradeMark(trade, bar, 'portrait')).toBe(false)
  })
})
