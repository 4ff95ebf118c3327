import { afterEach, describe, expect, it, vi } from 'vitest'
import { withoutBattleCode } from '../../app/invite'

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

  it.each([
    ['http://127.0.0.1:18888/index.html?battle_code=x1#/pages/index/index', 'http://127.0.0.1:18888/index.html#/pages/index/index'],
    ['http://127.0.0.1:18888/index.html?a=1&battle_code=x1', 'http://127.0.0.1:18888/index.html?a=1'],
    ['http://127.0.0.1:18888/index.html#/pages/index/index', 'http://127.0.0.1:18888/index.html#/pages/index/index'],
  ])('the address %s keeps no code: %s', (href, expected) => {
    expect(withoutBattleCode(href)).toBe(expected)
  })
})
