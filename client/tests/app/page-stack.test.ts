import { describe, expect, it } from 'vitest'
import { PageStack, type PageInstance } from '../../app/navigation/page-stack'
import { formatUrl, parseUrl } from '../../app/navigation/routes'

// Mounts each new page at once and records its hooks as "route:hook".
function harness() {
  const log: string[] = []
  const addresses: string[] = []
  const stack = new PageStack((url) => addresses.push(url))
  const seen = new Set<number>()
  const mountNew = () => {
    for (const page of [...stack.pages, ...stack.tabs.values()]) {
      if (seen.has(page.id)) continue
      seen.add(page.id)
      const name = page.route.split('/').pop()
      for (const hook of ['load', 'show', 'hide', 'unload'] as const) {
        page.hooks[hook].push((arg) => log.push(`${name}:${hook}${arg && Object.keys(arg).length ? JSON.stringify(arg) : ''}`))
      }
      stack.mounted(page)
    }
  }
  const act = (fn: () => PageInstance | undefined) => {
    fn()
    mountNew()
    const entries = log.splice(0)
    return entries
  }
  return { stack, act, addresses }
}

describe('page stack', () => {
  it('push hides the page below, back unloads and shows it again, with decoded query values', () => {
    const { stack, act, addresses } = harness()
    expect(act(() => stack.relaunch('/'))).toEqual(['index:load', 'index:show'])
    expect(act(() => stack.push('/pages/r/records/records?from=%E9%A6%96%E9%A1%B5&x=a%26b'))).toEqual([
      'index:hide',
      'records:load{"from":"首页","x":"a&b"}',
      'records:show',
    ])
    expect(addresses.at(-1)).toBe('/pages/r/records/records?from=%E9%A6%96%E9%A1%B5&x=a%26b')
    expect(act(() => stack.push('/pages/r/review/review'))).toEqual(['records:hide', 'review:load', 'review:show'])
    expect(act(() => stack.back(5))).toEqual(['review:hide', 'review:unload', 'records:unload', 'index:show'])
    expect(stack.pages.map((p) => p.route)).toEqual(['pages/index/index'])
    expect(act(() => stack.back())).toEqual([]) // the first page always stays
  })

  it('replace unloads the current page; a tab route reached by push becomes a tab switch', () => {
    const { stack, act } = harness()
    act(() => stack.relaunch('/'))
    act(() => stack.push('/pages/train/random/random'))
    expect(act(() => stack.replace('/pages/chart/portrait?code=1'))).toEqual([
      'random:hide',
      'random:unload',
      'portrait:load{"code":"1"}',
      'portrait:show',
    ])
    expect(act(() => stack.push('/pages/my/my'))).toEqual(['portrait:hide', 'portrait:unload', 'my:load', 'my:show'])
  })

  it('switching tabs keeps one instance per tab page', () => {
    const { stack, act } = harness()
    act(() => stack.relaunch('/'))
    const home = stack.current
    act(() => stack.switchTab('/pages/my/my'))
    expect(act(() => stack.switchTab('/pages/index/index'))).toEqual(['my:hide', 'index:show'])
    expect(stack.current).toBe(home)
    expect(act(() => stack.switchTab('/pages/my/my'))).toEqual(['index:hide', 'my:show'])
    expect(() => stack.switchTab('/pages/r/records/records')).toThrow()
  })

  it('relaunch unloads every page, kept tab pages included', () => {
    const { stack, act } = harness()
    act(() => stack.relaunch('/'))
    act(() => stack.switchTab('/pages/my/my'))
    act(() => stack.push('/pages/m/settings/settings'))
    expect(act(() => stack.relaunch('/pages/summary/summary?a=1'))).toEqual([
      'settings:hide',
      'settings:unload',
      'my:unload',
      'index:unload',
      'summary:load{"a":"1"}',
      'summary:show',
    ])
    expect(stack.tabs.size).toBe(0)
  })

  it('the client going to the background hides the top page and shows it on return', () => {
    const { stack, act } = harness()
    act(() => stack.relaunch('/'))
    expect(act(() => stack.setForeground(false) as undefined)).toEqual(['index:hide'])
    expect(act(() => stack.push('/pages/r/records/records'))).toEqual(['records:load']) // not shown while hidden
    expect(act(() => stack.setForeground(true) as undefined)).toEqual(['records:show'])
  })

  it('a late back from a page goes back only while that page is still on top', () => {
    const { stack, act } = harness()
    act(() => stack.relaunch('/'))
    const feedback = stack.push('/pages/m/feedback/feedback')
    act(() => stack.push('/pages/m/notice/notice'))
    // The user opened the notices before the feedback page's own back came: the notices stay.
    expect(act(() => stack.backFrom(feedback))).toEqual([])
    expect(stack.current?.route).toBe('pages/m/notice/notice')
    const notice = stack.current
    expect(act(() => stack.backFrom(notice))).toEqual(['notice:hide', 'notice:unload', 'feedback:show'])
    act(() => stack.back())
    expect(act(() => stack.backFrom(feedback))).toEqual([]) // already closed
    expect(act(() => stack.backFrom(undefined))).toEqual([])
    expect(stack.pages.map((p) => p.route)).toEqual(['pages/index/index'])
  })

  it('refuses routes that are not pages of the client', () => {
    const { stack } = harness()
    expect(() => stack.push('/pages/nowhere/nowhere')).toThrow('页面不存在')
  })
})

describe('route addresses', () => {
  it.each([
    ['/', 'pages/index/index', {}],
    ['', 'pages/index/index', {}],
    ['/pages/a/b?x=1&y=&z', 'pages/a/b', { x: '1', y: '', z: '' }],
    ['/pages/a/b?q=%E4%B8%AD+%E6%96%87&q=second', 'pages/a/b', { q: '中 文' }],
    ['/pages/a/b?bad=%E4%B8', 'pages/a/b', { bad: '%E4%B8' }],
  ])('%s', (url, route, query) => {
    expect(parseUrl(url)).toEqual({ route, query })
  })

  it('round-trips through the formatted address', () => {
    const location = { route: 'pages/p/prematch/prematch', query: { mode: 'invite', code: 'a b&c=中' } }
    expect(parseUrl(formatUrl(location))).toEqual(location)
  })
})
