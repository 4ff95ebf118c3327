import { describe, expect, it } from 'vitest'
import { AddressHistory, type EntryState, type HistoryPort } from '../../app/navigation/address-history'
import { PageStack } from '../../app/navigation/page-stack'

// The browser's history as a list of entries; traversals arrive later, as popstate does.
class FakeBrowser implements HistoryPort {
  entries: { state: EntryState | null; url: string }[] = [{ state: null, url: '/' }]
  at = 0
  private arrivals: (() => void)[] = []
  onPop: (url: string) => boolean = () => true

  get state() {
    return this.entries[this.at].state
  }
  get url() {
    return this.entries[this.at].url
  }
  pushState(state: EntryState, _: string, url: string) {
    this.entries.splice(this.at + 1, Infinity, { state, url })
    this.at++
  }
  replaceState(state: EntryState, _: string, url: string) {
    this.entries[this.at] = { state, url }
  }
  go(delta: number) {
    this.arrivals.push(() => this.traverse(delta))
  }
  /** The user's own back and forward buttons. */
  back = () => this.traverse(-1)
  forward = () => this.traverse(1)
  /** The user edits the hash: a new entry without state. */
  edit(url: string) {
    this.entries.splice(this.at + 1, Infinity, { state: null, url })
    this.at++
    return this.onPop(url)
  }
  settle() {
    while (this.arrivals.length) this.arrivals.shift()!()
  }
  private traverse(delta: number) {
    const to = this.at + delta
    if (to < 0 || to >= this.entries.length) return
    this.at = to
    this.onPop(this.url)
  }
}

function setUp() {
  const browser = new FakeBrowser()
  let address: AddressHistory | null = null
  const stack = new PageStack((url, change, depth) => address?.stackChanged(url, change, depth))
  const addressAt = (depth: number) => {
    const page = stack.pages[depth - 1]
    if (!page) return undefined
    const query = new URLSearchParams(page.query).toString()
    return `/${page.route}${query ? `?${query}` : ''}`
  }
  address = new AddressHistory(
    browser,
    {
      depth: () => stack.pages.length,
      addressAt,
      back: (n) => stack.back(n),
      open: (url) => {
        try {
          stack.push(url)
          return true
        } catch {
          return false
        }
      },
    },
    (url) => url,
  )
  browser.onPop = (url) => address!.addressChanged(url)
  const shown = () => stack.pages.map((p) => p.route.split('/').pop())
  return { browser, stack, shown }
}

describe('the browser history follows the page stack', () => {
  it('each opened page is an entry; going back in the program goes back in the browser', () => {
    const { browser, stack, shown } = setUp()
    stack.relaunch('/pages/index/index')
    stack.push('/pages/train/free/free')
    stack.push('/pages/summary/summary?x=1')
    expect(browser.entries.map((e) => [e.state?.depth, e.url])).toEqual([
      [1, '/pages/index/index'],
      [2, '/pages/train/free/free'],
      [3, '/pages/summary/summary?x=1'],
    ])
    stack.back(2)
    stack.push('/pages/train/strong/strong') // written only after the browser has gone back
    browser.settle()
    expect(shown()).toEqual(['index', 'strong'])
    expect(browser.entries.map((e) => e.url)).toEqual(['/pages/index/index', '/pages/train/strong/strong'])
    expect(browser.at).toBe(1)
  })

  it('a replaced page replaces the entry', () => {
    const { browser, stack } = setUp()
    stack.relaunch('/')
    stack.push('/pages/train/free/free')
    stack.replace('/pages/train/self/self')
    expect(browser.entries.map((e) => e.url)).toEqual(['/pages/index/index', '/pages/train/self/self'])
  })
})

describe('the page stack follows the browser', () => {
  it('back and forward show the page the address names', () => {
    const { browser, stack, shown } = setUp()
    stack.relaunch('/')
    stack.push('/pages/train/free/free')
    stack.push('/pages/summary/summary')
    browser.back()
    expect(shown()).toEqual(['index', 'free'])
    browser.back()
    expect(shown()).toEqual(['index'])
    browser.forward()
    expect(shown()).toEqual(['index', 'free'])
    expect(browser.entries).toHaveLength(3)
    browser.forward()
    expect(shown()).toEqual(['index', 'free', 'summary'])
  })

  it('an edited hash opens its page, and back returns from it', () => {
    const { browser, stack, shown } = setUp()
    stack.relaunch('/')
    expect(browser.edit('/pages/train/random/random')).toBe(true)
    expect(shown()).toEqual(['index', 'random'])
    expect(browser.state).toEqual({ depth: 2 })
    browser.back()
    expect(shown()).toEqual(['index'])
  })

  it('an address that names no page keeps the page and shows its address again', () => {
    const { browser, stack, shown } = setUp()
    stack.relaunch('/')
    expect(browser.edit('/pages/nowhere/nowhere')).toBe(false)
    expect(shown()).toEqual(['index'])
    expect(browser.url).toBe('/pages/index/index')
  })
})
