import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { fakeService, type Answer, type Call } from '../app/fake-service'

const universe = [
  { ts_code: '000001.SZ', name: '平安银行', cnspell: 'payh' },
  { ts_code: '000002.SZ', name: '万科A', cnspell: 'wka' },
  { ts_code: '600000.SH', name: '浦发银行', cnspell: 'pfyh' },
]
const now = new Date(2025, 6, 11, 9, 0)
const bars = (n: number) => Array.from({ length: n }, (_, i) => ['000001.SZ', `2024${String(i).padStart(4, '0')}`, 1, 1, 1, 1, 1])

// Fresh modules per test: the stock list is fetched once per start of the client.
async function draw(answer: (call: Call) => Answer, months = 1, random: () => number = () => 0.5) {
  vi.resetModules()
  const { calls } = fakeService(answer)
  const { drawRandomRun } = await import('../../pages/train/random/random-draw')
  const run = drawRandomRun(months, { now, random })
  return { run, calls }
}

function service(probe: (call: Call, n: number) => Answer, stocks: unknown[] = universe) {
  let probes = 0
  return (call: Call): Answer => {
    if (call.path === 'stock_list.php') return { body: { code: 0, version: 'v1', stocks } }
    if (call.path === 'stock.php') return probe(call, ++probes)
    if (call.path === 'ram_search.php') return { body: [{ ts_code: '002594.SZ', name: '比亚迪' }] }
    return { status: 404, body: '' }
  }
}

// Each attempt draws a stock, then a window: attempt k gets stock k of the list (mod 3).
function nextStockEachAttempt(): () => number {
  let draws = 0
  return () => {
    const k = draws++
    return k % 2 === 0 ? ((k / 2) % 3) / 3 + 0.01 : 0.5
  }
}

beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}))
afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

describe('random draw with the local list', () => {
  it.each([
    ['enough bars on the first probe', (_: Call, n: number) => ({ body: bars(n === 1 ? 20 : 0) }), 1],
    ['a failing probe (no count)', () => ({ status: 500, body: '' }), 1],
    ['an answer that is no list', () => ({ body: { error: 'x' } }), 1],
    ['enough bars on the third probe', (_: Call, n: number) => ({ body: bars(n === 3 ? 25 : 19) }), 3],
    ['too few bars every time: the sixth pick is used', () => ({ body: bars(19) }), 6],
  ])('%s', async (_, probe, attempt) => {
    const { run, calls } = await draw(service(probe), 3, nextStockEachAttempt())
    const picked = await run
    const probes = calls.filter((c) => c.path === 'stock.php')
    expect(probes).toHaveLength(Math.min(attempt, 5))
    expect(picked.stockCode).toBe(universe[(attempt - 1) % 3].ts_code)
    expect(calls.some((c) => c.path === 'ram_search.php')).toBe(false)
  })

  it('probes the bars the chart page will load: from 180 days before the start', async () => {
    const { run, calls } = await draw(service(() => ({ body: bars(30) })), 12)
    const picked = await run
    const probe = calls.find((c) => c.path === 'stock.php')!
    expect(probe.query).toEqual({ code: picked.stockCode, start_date: expect.any(String), end_date: picked.endDate })
    const start = new Date(Number(picked.startDate.slice(0, 4)), Number(picked.startDate.slice(4, 6)) - 1, Number(picked.startDate.slice(6)))
    start.setDate(start.getDate() - 180)
    const expected = `${start.getFullYear()}${String(start.getMonth() + 1).padStart(2, '0')}${String(start.getDate()).padStart(2, '0')}`
    expect(probe.query.start_date).toBe(expected)
  })
})

describe('random draw on data that ends in the past', () => {
  it.each([0, 0.5, 0.999])('every window lies within the data (random %f)', async (r) => {
    const answer = service(() => ({ body: bars(30) }))
    const withEnd = (call: Call): Answer => {
      const result = answer(call) as { body: Record<string, unknown> }
      return call.path === 'stock_list.php' ? { body: { ...result.body, data_end: '20220114' } } : result
    }
    const { run } = await draw(withEnd, 12, () => r)
    const picked = await run
    expect(picked.endDate <= '20220114').toBe(true)
    expect(picked.startDate >= '20060101').toBe(true)
  })
})

describe('random draw without a local list', () => {
  it('takes a stock the service names, without a probe', async () => {
    const { run, calls } = await draw(service(() => ({ body: bars(30) }), []))
    expect(await run).toMatchObject({ stockCode: '002594.SZ', stockName: '比亚迪' })
    expect(calls.some((c) => c.path === 'stock.php')).toBe(false)
  })

  it.each([
    ['an empty list', { body: [] }],
    ['no list', { body: { code: 0 } }],
    ['another status', { status: 500, body: [] }],
    ['a failed request', new Error('offline')],
  ])('fails on %s', async (_, answer) => {
    const { run } = await draw((call) => (call.path === 'ram_search.php' ? (answer as Answer) : { body: { code: 1 } }))
    await expect(run).rejects.toThrow('无法获取随机标的信息')
  })

  it('fills a missing name and code with 平安银行', async () => {
    const { run } = await draw((call) => (call.path === 'ram_search.php' ? { body: [{}] } : new Error('offline')))
    expect(await run).toMatchObject({ stockCode: '000001.SZ', stockName: '平安银行' })
  })
})
