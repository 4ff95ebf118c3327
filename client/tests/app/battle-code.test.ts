import { afterEach, describe, expect, it, vi } from 'vitest'
import { addressOptions, battleLandingAddress, findBattleCode, withoutBattleCode } from '../../app/invite'
import { battleLink } from '../../common/battle/invitation'

afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

// One start of the client: fresh modules over the storage the earlier starts left.
async function start(stored: Map<string, string>, options: Record<string, unknown>) {
  vi.resetModules()
  vi.stubGlobal('location', { href: 'http://127.0.0.1:18888/index.html' })
  vi.stubGlobal('history', { state: null, replaceState: () => {} })
  const { storage } = await import('../../app/storage')
  for (const [k, v] of stored) storage.set(k, JSON.parse(v))
  const { pages } = await import('../../app/navigation')
  const { app } = await import('../../app/app')
  vi.spyOn(console, 'error').mockImplementation(() => {})
  pages.relaunch('/')
  app.onLaunch(options)
  const kept = new Map<string, string>()
  for (const key of ['pendingBattleCode', 'userInfo']) {
    const value = storage.get(key)
    if (value !== '') kept.set(key, JSON.stringify(value))
  }
  return { route: pages.current!.route, query: pages.current!.query, stack: pages.pages.length, kept }
}

describe('a battle code in the start address', () => {
  it('opens the matching page once; the next start opens the home page', async () => {
    const first = await start(new Map(), { query: { battle_code: 'abc-12345' } })
    expect(first).toMatchObject({ route: 'pages/p/prematch/prematch', query: { mode: 'invite', code: 'abc-12345' } })
    expect(first.kept.has('pendingBattleCode')).toBe(false)
    const next = await start(first.kept, {})
    expect(next.route).toBe('pages/index/index')
  })

  it('a code left pending by an older client is used once and dropped', async () => {
    const first = await start(new Map([['pendingBattleCode', '"old-1"']]), {})
    expect(first.route).toBe('pages/p/prematch/prematch')
    expect((await start(first.kept, {})).route).toBe('pages/index/index')
  })

  it('is what an invitation link carries to the client it was made in', async () => {
    const landing = battleLandingAddress({ origin: 'http://127.0.0.1:18890', pathname: '/index.html' })
    const link = battleLink(landing, 'lq3x9-a1b2/c')
    expect(link.startsWith('http://127.0.0.1:18890/index.html?battle_code=')).toBe(true)
    expect(findBattleCode([addressOptions(link)])).toBe('lq3x9-a1b2/c')
    const opened = await start(new Map(), { ...addressOptions(link) })
    expect(opened).toMatchObject({ route: 'pages/p/prematch/prematch', query: { mode: 'invite', code: 'lq3x9-a1b2/c' } })
  })

  it.each([
    ['http://127.0.0.1:18888/index.html?battle_code=x1#/pages/index/index', 'http://127.0.0.1:18888/index.html#/pages/index/index'],
    ['http://127.0.0.1:18888/index.html?a=1&battle_code=x1', 'http://127.0.0.1:18888/index.html?a=1'],
    ['http://127.0.0.1:18888/index.html#/pages/index/index', 'http://127.0.0.1:18888/index.html#/pages/index/index'],
  ])('the address %s keeps no code: %s', (href, expected) => {
    expect(withoutBattleCode(href)).toBe(expected)
  })
})
