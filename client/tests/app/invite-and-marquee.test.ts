import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { findBattleCode, findInviteCode, mayRouteBattle } from '../../app/invite'
import { freshCache, loadMarquee, MARQUEE_MAX_AGE_MS, marqueeLine } from '../../app/marquee'
import { storage } from '../../app/storage'
import { formatWan } from '../../common/format'
import { nextSlogan, SLOGANS, storedSlogan, withSlogan } from '../../pages/my/slogans'
import { fakeService } from './fake-service'

beforeEach(() => storage.clear())
afterEach(() => vi.unstubAllGlobals())

describe('invite codes', () => {
  it.each([
    [{ query: { invite_code: 'k_1' } }, 'k_1'],
    [{ query: 'a=1&invite_code=k%5F2&b=3' }, 'k_2'],
    [{ invite_code: 'k_3' }, 'k_3'],
    [{ path: 'pages/index/index?invite_code=k_4&x=1' }, 'k_4'],
    [{ url: 'http://h/index.html#/pages/index/index?invite_code=k_5#more' }, 'k_5'],
    [{ query: { invite_code: 'first' }, path: '?invite_code=second' }, 'first'],
    [{ query: {} }, ''],
    [undefined, ''],
  ])('%j', (options, code) => {
    expect(findInviteCode(options)).toBe(code)
  })
})

describe('battle codes', () => {
  it('come from the given options first, then the entry and launch options', () => {
    expect(findBattleCode([{ query: {} }, { query: 'battle_code=b2' }, { query: { battle_code: 'b3' } }])).toBe('b2')
    expect(findBattleCode([undefined, { url: 'http://h/#/?battle_code=b4&x' }])).toBe('b4')
    expect(findBattleCode([{}])).toBe('')
  })

  it.each([
    ['b1', '', 0, 10_000, true],
    ['b1', 'b1', 0, 10_000, false], // the same code again opens nothing
    ['b2', 'b1', 9_000, 10_000, false], // within 2 s of the last routing
    ['b2', 'b1', 8_000, 10_000, true],
    ['', '', 0, 10_000, false],
  ])('route %s after %s', (code, last, lastAt, now, expected) => {
    expect(mayRouteBattle(code, last, lastAt, now)).toBe(expected)
  })
})

describe('marquee', () => {
  it.each([
    [{ content: '{icon}{name}获得{value}', ext_data: { name: '张三' } }, '🔥张三获得'],
    [{ content: '{name}盈利{rate}%', ext_data: { name: '李四', rate: 12.5 } }, '李四盈利12.5%'],
    [{ content: '无占位' }, '无占位'],
    [{ content: 5 }, ''],
  ])('%j', (item, line) => {
    expect(marqueeLine(item)).toBe(line)
  })

  it('uses a cache younger than 3 hours and refreshes an older one', async () => {
    const now = 1_750_000_000_000
    expect(freshCache({ timestamp: now - (MARQUEE_MAX_AGE_MS - 60_000), data: ['a'] }, now)).not.toBeNull()
    expect(freshCache({ timestamp: now - MARQUEE_MAX_AGE_MS, data: ['a'] }, now)).toBeNull()

    storage.set('marquee_cache', { timestamp: now - MARQUEE_MAX_AGE_MS, data: ['old'] })
    const { calls } = fakeService(() => ({ body: { code: 200, data: [{ content: 'new {x}', ext_data: { x: 1 } }] } }))
    let shown: string[] = []
    await loadMarquee((lines) => (shown = lines), () => true, now)
    expect(calls).toHaveLength(1)
    expect(shown).toEqual(['new 1'])
    expect(storage.get('marquee_cache')).toEqual({ timestamp: now, data: ['new 1'], dataEnd: '' })
  })

  it('asks again when the service\'s data moved since the lines were cached', async () => {
    const now = 1_750_000_000_000
    storage.set('marquee_cache', { timestamp: now - 60_000, data: ['行情数据已更新至 2026-12-14'], dataEnd: '20261214' })
    const { calls } = fakeService(() => ({ body: { code: 200, data: [{ content: '行情数据已更新至 {d}', ext_data: { d: '2022-01-14' } }] } }))
    let shown: string[] = []
    await loadMarquee((lines) => (shown = lines), () => true, now, '20261214')
    expect(calls).toHaveLength(0)
    await loadMarquee((lines) => (shown = lines), () => true, now, '20220114')
    expect(calls).toHaveLength(1)
    expect(shown).toEqual(['行情数据已更新至 2022-01-14'])
  })

  it('shows the stale cache when the service cannot be reached', async () => {
    storage.set('marquee_cache', { timestamp: 0, data: ['stale'] })
    fakeService(() => new TypeError('offline'))
    let shown: string[] = []
    await loadMarquee((lines) => (shown = lines), () => true)
    expect(shown).toEqual(['stale'])
  })
})

describe('small formats', () => {
  it.each([
    [123456, '12.35'],
    [0, '0'],
    [undefined, '0'],
    ['50000', '5.00'],
  ])('wealth %j', (wealth, text) => {
    expect(formatWan(wealth)).toBe(text)
  })

  it('six slogan taps come back to the first; an unknown slogan is followed by the first', () => {
    let slogan: string = SLOGANS[0]
    for (let i = 0; i < 6; i++) slogan = nextSlogan(slogan)
    expect(slogan).toBe(SLOGANS[0])
    expect(nextSlogan('自己写的')).toBe(SLOGANS[0])
  })
})

describe('a tapped slogan is kept', () => {
  it.each([
    ['a fresh profile (no record)', '', { openid: '', nickname: '高高手', slogan: '市场永远是对的' }],
    ['a signed-out record', { openid: '', slogan: '熟能生巧' }, { openid: '', slogan: '市场永远是对的' }],
    ['a signed-in user', { openid: 'o1', nickname: '甲', slogan: '熟能生巧' }, { openid: 'o1', nickname: '甲', slogan: '市场永远是对的' }],
  ])('on %s', (_, stored, expected) => {
    const record = withSlogan(stored, '市场永远是对的')
    expect(record).toMatchObject(expected)
    expect(storedSlogan(record)).toBe('市场永远是对的')
  })

  it('reads no slogan from a missing or odd record', () => {
    expect(storedSlogan('')).toBe('')
    expect(storedSlogan({ slogan: 5 })).toBe('')
  })
})
