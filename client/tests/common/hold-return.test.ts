// Buying and holding a run's window: whole lots at the start bar's close, valued at the last close.
import { describe, expect, it } from 'vitest'
import { holdReturnRate } from '../../common/hold-return'
import { limitPrices } from '../../common/price-limits'
import { barsFromCloses } from './bars'

const tenPercent = (previousClose: number) => limitPrices(previousClose, 0.1)

describe('the buy-and-hold return of a window', () => {
  it.each([
    // 100,000 buys 10,000 shares at 10.00; +1.00 a share is +10,000.
    ['a rise', [10, 12, 9, 11], 100000, null, '10.00'],
    ['a fall', [10, 9.5, 8], 100000, null, '-20.00'],
    ['a flat window', [10, 11, 10], 100000, null, '0.00'],
    // 100,000 at 33.33 buys 3,000 shares (a 4th lot would cost 133,320): 3,000 × 6.67 = 20,010.
    ['cash left over beside whole lots', [33.33, 40], 100000, null, '20.01'],
    ['capital short of one lot', [10, 20], 999, null, '0.00'],
    ['capital of exactly one lot', [10, 20], 1000, null, '100.00'],
    // The start bar closes at its limit-up (11.00 after 10.00): no buy, as in a run.
    ['a limit-up start bar', [11, 12.1], 100000, tenPercent(10), '0.00'],
    // 9,000 shares at 10.99 (a 91st lot would cost 100,009): 9,000 × 1.01 = 9,090.
    ['just below the limit-up', [10.99, 12], 100000, tenPercent(10), '9.09'],
    ['a single bar', [10], 100000, null, '0.00'],
    ['no bars', [], 100000, null, '0.00'],
    ['no capital', [10, 12], 0, null, '0.00'],
  ])('%s', (_, closes, capital, limits, rate) => {
    expect(holdReturnRate(barsFromCloses(closes), capital, limits)).toBe(rate)
  })

  it('a bad close gives zero, not NaN text in a stored record', () => {
    const bars = barsFromCloses([10, 12])
    bars[1][2] = Number.NaN
    expect(holdReturnRate(bars, 100000, null)).toBe('0.00')
  })
})
