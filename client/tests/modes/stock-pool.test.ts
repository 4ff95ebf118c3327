import { describe, expect, it } from 'vitest'
import { addToPool, decodeEscapedName, POOL_DUPLICATE, POOL_FULL, readPool, type PoolEntry } from '../../common/stock-pool'

const pool = (n: number): PoolEntry[] => Array.from({ length: n }, (_, i) => ({ name: `标的${i}`, code: `60000${i}.SH` }))

describe('reading the pool of a user record', () => {
  it.each([
    ['no list', undefined, ['000001.SZ', '300059.SZ', '600036.SH']],
    ['not a list', 'x', ['000001.SZ', '300059.SZ', '600036.SH']],
    ['an emptied list', [], []],
    ['a repeated code (first kept)', [{ name: '甲', code: '000001.SZ' }, { name: '乙', code: '000001.SZ' }], ['000001.SZ']],
    ['an entry without a code', [{ name: '甲' }, { name: '乙', code: '000002.SZ' }], ['000002.SZ']],
  ])('%s', (_, stocks, codes) => {
    expect(readPool(stocks).map((s) => s.code)).toEqual(codes)
  })

  it('decodes names stored as escapes', () => {
    expect(readPool([{ name: 'u5e73u5b89u94f6u884c', code: '000001.SZ' }])[0].name).toBe('平安银行')
  })

  it.each([
    ['u4e07u79d1A', '万科A'],
    ['\\u4e2du56fdu5e73u5b89', '中国平安'],
    ['平安银行', '平安银行'],
  ])('%s reads as %s', (stored, name) => {
    expect(decodeEscapedName(stored)).toBe(name)
  })
})

describe('adding to the pool', () => {
  it.each([
    ['a ninth stock', pool(8), { name: '新标的', code: '000009.SZ' }, POOL_FULL],
    ['平安银行 under another code', readPool(undefined), { name: '平安银行', code: '000009.SZ' }, POOL_DUPLICATE],
    ['a code already held', readPool(undefined), { name: '改名银行', code: '600036.SH' }, POOL_DUPLICATE],
  ])('refuses %s', (_, before, entry, toast) => {
    expect(addToPool(before, entry)).toEqual({ ok: false, toast })
  })

  it('appends the eighth stock and leaves the old pool alone', () => {
    const before = pool(7)
    const result = addToPool(before, { name: '新标的', code: '000009.SZ' })
    expect(result.ok && result.pool.map((s) => s.code).slice(-2)).toEqual(['600006.SH', '000009.SZ'])
    expect(before).toHaveLength(7)
  })
})
