import { describe, expect, it } from 'vitest'
import type { Bar } from '../../chart/bar'
import { changeLine, headerFigures, initHeader, type PriceHeader } from '../../chart/price-header'

const bar = (close: number, open = close, low = close, high = close): Bar => ['20240102', open, close, low, high, 100]

describe('price header', () => {
  it.each([
    ['a rise', [bar(10), bar(10.5, 10.1, 9.9, 10.8)], { closingPrice: 10.5, openPrice: 10.1, highPrice: 10.8, lowPrice: 9.9, changeRate: '5.00', changeAmount: '0.50', amplitude: '9.00' }],
    ['a fall', [bar(10), bar(9.7, 10, 9.6, 10.2)], { closingPrice: 9.7, openPrice: 10, highPrice: 10.2, lowPrice: 9.6, changeRate: '-3.00', changeAmount: '-0.30', amplitude: '6.00' }],
    // A change that rounds to nothing reads as no change, never "-0.00".
    ['a tiny fall', [bar(10), bar(9.9999)], { changeRate: '0.00', changeAmount: '0.00' }],
    // A previous close of 0 has no percentage.
    ['no usable previous close', [bar(0), bar(5, 5, 4, 6)], { changeRate: '0.00', amplitude: '0.00', changeAmount: '5.00' }],
  ])('%s', (_, bars, expected) => {
    expect(headerFigures(bars)).toMatchObject(expected)
  })

  it('keeps what it shows with fewer than two bars', () => {
    const header: PriceHeader = { closingPrice: 1, openPrice: 2, highPrice: 3, lowPrice: 4, changeRate: '5.00', changeAmount: '6.00', amplitude: '7.00' }
    initHeader(header, [bar(10)])
    expect(header).toMatchObject({ closingPrice: 1, changeRate: '5.00' })
  })

  it.each([
    [{ changeRate: '1.23', changeAmount: '0.12' }, '▲ 0.12 1.23%'],
    [{ changeRate: '0.00', changeAmount: '0.00' }, '▲ 0.00 0.00%'],
    [{ changeRate: '-1.23', changeAmount: '-0.12' }, '▼ -0.12 -1.23%'],
  ])('change line %o', (header, text) => {
    expect(changeLine(header)).toBe(text)
  })
})
