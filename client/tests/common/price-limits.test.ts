import { describe, expect, it } from 'vitest'
import { getPercent, limitPrices } from '../../common/price-limits'

describe('limit percentage by code and name', () => {
  it.each([
    ['000001.SZ', '平安银行', 0.1],
    ['600036.SH', '招商银行', 0.1],
    ['300059.SZ', '东方财富', 0.2],
    ['688001.SH', '华兴源创', 0.2],
    ['430047.BJ', '诺思兰德', 0.3],
    ['830799.BJ', '艾融软件', 0.3],
    ['870299.BJ', '灿能电力', 0.3],
    ['900901.SH', '云赛B股', 0.1],
    ['000004.SZ', 'ST国华', 0.05],
    ['300001.SZ', '*ST特锐', 0.05],
    ['688001.SH', 'ST华兴', 0.05],
    ['', '', 0.1],
  ])('%s %s → %d', (code, name, limit) => {
    expect(getPercent(code, name)).toBe(limit)
  })
})

describe('limit prices from the previous close', () => {
  it.each([
    [10, 0.1, 11, 9],
    [10, 0.2, 12, 8],
    [10, 0.05, 10.5, 9.5],
    // 9.95 × 1.1 is 10.945 in decimal; half-up gives 10.95 although the binary product lies below.
    [9.95, 0.1, 10.95, 8.96],
  ])('previous %d at %d: up %d, down %d', (previous, percent, up, down) => {
    expect(limitPrices(previous, percent)).toEqual({ up, down })
  })

  it.each([[undefined], [0], [Number.NaN]])('no previous close (%s): no limit at all', (previous) => {
    expect(limitPrices(previous, 0.1)).toBeNull()
  })
})
