import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { LocalStockList, normalizeStocks, STOCK_LIST_KEY } from '../../app/stock-list'
import { storage } from '../../app/storage'
import { fakeService, type Call } from '../app/fake-service'

const rows = [
  { ts_code: '000001.SZ', name: '平安银行', cnspell: 'payh' },
  { ts_code: '000002.SZ', name: '万科A', cnspell: 'wka' },
  { ts_code: '601318.SH', name: '中国平安', cnspell: 'ZGPA' },
  { ts_code: '605599.SH', name: '菜百股份', cnspell: 'cbgf' },
]

function listWith(stocks: unknown[], version = 'v1'): LocalStockList {
  storage.set(STOCK_LIST_KEY, { version, stocks: normalizeStocks(stocks) })
  return new LocalStockList()
}

beforeEach(() => storage.clear())
afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

describe('normalising the service rows', () => {
  it('keeps code and name, adds the lower-case forms, and drops rows without a code', () => {
    expect(normalizeStocks([...rows.slice(2, 3), { ts_code: '', name: '无代码' }, { name: '缺代码' }, null])).toEqual([
      { code: '601318.SH', name: '中国平安', lowerName: '中国平安', spell: 'zgpa' },
    ])
  })
})

describe('search', () => {
  it.each([
    ['payh', ['000001.SZ']],
    ['PAYH', ['000001.SZ']],
    ['000001', ['000001.SZ']],
    ['.sh', ['601318.SH', '605599.SH']],
    ['平安', ['000001.SZ', '601318.SH']],
    ['万科a', ['000002.SZ']],
    ['zgpa', ['601318.SH']],
    ['  cbgf ', ['605599.SH']],
    ['', []],
    ['茅台', []],
  ])('%j finds %j in list order', (text, codes) => {
    expect(listWith(rows).search(text).map((hit) => hit.ts_code)).toEqual(codes)
  })

  it('gives at most 20 hits, as code and name', () => {
    const many = Array.from({ length: 30 }, (_, i) => ({ ts_code: `6000${String(i).padStart(2, '0')}.SH`, name: `测试${i}`, cnspell: 'cs' }))
    const hits = listWith(many).search('cs')
    expect(hits).toHaveLength(20)
    expect(hits[0]).toEqual({ ts_code: '600000.SH', name: '测试0' })
  })
})

describe('random picks', () => {
  it.each([
    [0, '000001.SZ'],
    [0.49, '000002.SZ'],
    [0.9999, '605599.SH'],
  ])('random %f picks %s', (r, code) => {
    expect(listWith(rows).random(() => r)?.ts_code).toBe(code)
  })

  it('an empty list has nothing to pick', () => {
    const list = new LocalStockList()
    expect(list.has()).toBe(false)
    expect(list.random()).toBeNull()
  })
})

describe('caching by version', () => {
  function serviceWith(version: string, stocks: unknown[]) {
    return fakeService((call: Call) =>
      call.query.version === version
        ? { body: { code: 0, version, unchanged: true } }
        : { body: { code: 0, version, stocks } },
    )
  }

  it('fetches the whole list once, then only asks with the version it holds', async () => {
    const { calls } = serviceWith('v1', rows)
    const first = new LocalStockList()
    await first.refresh()
    await first.refresh()
    expect(calls.map((c) => c.query)).toEqual([{}])
    expect(first.search('payh')).toHaveLength(1)
    expect(storage.get(STOCK_LIST_KEY).version).toBe('v1')

    // The next start of the client asks with its version and keeps the stored list.
    const next = new LocalStockList()
    await next.refresh()
    expect(calls.map((c) => c.query)).toEqual([{}, { version: 'v1' }])
    expect(next.search('wka')).toEqual([{ ts_code: '000002.SZ', name: '万科A' }])
  })

  it('replaces the stored list when the version changed', async () => {
    listWith(rows, 'v1')
    const { calls } = serviceWith('v2', rows.slice(0, 1))
    const list = new LocalStockList()
    await list.refresh()
    expect(calls[0].query).toEqual({ version: 'v1' })
    expect(list.search('wka')).toEqual([])
    expect(storage.get(STOCK_LIST_KEY)).toEqual({ version: 'v2', stocks: normalizeStocks(rows.slice(0, 1)), dataEnd: '' })
  })

  it('keeps where the data ends from either answer, also when only the bars moved', async () => {
    let dataEnd = '20220114'
    fakeService((call: Call) => ({
      body: call.query.version === 'v1' ? { code: 0, version: 'v1', unchanged: true, data_end: dataEnd } : { code: 0, version: 'v1', stocks: rows, data_end: dataEnd },
    }))
    const first = new LocalStockList()
    expect(first.dataEnd()).toBe('')
    await first.refresh()
    expect(first.dataEnd()).toBe('20220114')

    dataEnd = '20220121'
    const next = new LocalStockList()
    expect(next.dataEnd()).toBe('20220114')
    await next.refresh()
    expect(next.dataEnd()).toBe('20220121')
    expect(new LocalStockList().dataEnd()).toBe('20220121')
  })

  it.each([
    ['a failed request', new Error('offline')],
    ['another status', { status: 500, body: {} }],
    ['an answer without stocks', { body: { code: 0, version: 'v2' } }],
    ['an error code', { body: { code: 1, message: 'x' } }],
  ])('%s keeps the stored list and the next call asks again', async (_, answer) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    listWith(rows, 'v1')
    const { calls } = fakeService(() => answer as never)
    const list = new LocalStockList()
    await list.refresh()
    expect(list.search('payh')).toHaveLength(1)
    expect(storage.get(STOCK_LIST_KEY).version).toBe('v1')
    await list.refresh()
    expect(calls).toHaveLength(2)
  })
})
