import { describe, expect, it } from 'vitest'
import type { Bar } from '../../chart/bar'
import { LABEL_MARGIN, priceLabelRoom, priceRange, widestPriceLabel } from '../../chart/option/price-label-room'

describe("the price pane's label room", () => {
  it.each([
    // lowest, highest, widest label
    [9.2, 9.8, '9.00'],
    [8.5, 9.6, '9.00'],
    // The top tick may pass into one more digit.
    [8, 9.6, '10.00'],
    [0.45, 0.62, '0.00'],
    [1520.3, 1733.5, '1,797.00'],
    [98000, 99900, '100,470.00'],
    // Forward-adjusted prices can fall below zero: the minus sign widens the bottom label.
    [-1.2, 3.5, '-2.00'],
    [-12.4, 3.5, '-17.00'],
    // No prices at all.
    [Infinity, -Infinity, '0.00'],
    [NaN, 5, '0.00'],
  ])('from %s to %s: "%s"', (lowest, highest, label) => {
    expect(widestPriceLabel(lowest, highest)).toBe(label)
  })

  it('is the margin and the widest label, in whole pixels', () => {
    const bars: Bar[] = [['20240102', 10, 11, 9.5, 11.2, 100], ['20240103', 11, 12, 10.8, 12.3, 100]]
    expect(priceRange(bars)).toEqual({ lowest: 9.5, highest: 12.3 })
    expect(priceLabelRoom(priceRange(bars), (text) => text.length * 5.5)).toBe(LABEL_MARGIN + Math.ceil(5 * 5.5))
  })
})
