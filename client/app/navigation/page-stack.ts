// The page stack: push, replace, switch tab (one kept instance per tab page), relaunch and back,
// with each page's load, show, hide and unload hooks. Rendering is somebody else's job: a page
// instance is "mounted" by the view layer, which then calls `mounted(instance)`.
import { reactive } from 'vue'
import { formatUrl, parseUrl, type Query } from './routes'
import { PAGE_MAP, type PageEntry } from './page-map'

export type HookName = 'load' | 'show' | 'hide' | 'unload' | 'pullDownRefresh'
type Hook = (arg?: unknown) => unknown

export interface PageInstance {
  readonly id: number
  readonly route: string
  readonly query: Query
  readonly entry: PageEntry
  title: string
  hooks: Record<HookName, Hook[]>
  /** Mounted by the view layer and loaded. */
  loaded: boolean
  /** Currently shown (top of the stack while the client is in the foreground). */
  visible: boolean
}

export class NavigationError extends Error {}

/** How the top page changed: one more page, the same depth, or n pages fewer. */
export type StackChange = { kind: 'push' } | { kind: 'replace' } | { kind: 'back'; count: number }

export class PageStack {
  readonly pages: PageInstance[] = reactive([]) as PageInstance[]
  readonly tabs: Map<string, PageInstance> = reactive(new Map()) as Map<string, PageInstance>
  private nextId = 1
  private foreground = true

  constructor(private readonly onChange: (url: string, change: StackChange, depth: number) => void = () => {}) {}

  get current(): PageInstance | undefined {
    return this.pages[this.pages.length - 1]
  }

  push(url: string): PageInstance {
    const { route, query } = this.resolve(url)
    if (PAGE_MAP.get(route)!.tab !== undefined) return this.switchTab(route)
    this.hideCurrent()
    return this.open(route, query, { kind: 'push' })
  }

  replace(url: string): PageInstance {
    const { route, query } = this.resolve(url)
    if (PAGE_MAP.get(route)!.tab !== undefined) return this.switchTab(route)
    const top = this.current
    if (top) this.close(top)
    return this.open(route, query, { kind: 'replace' })
  }

  switchTab(url: string): PageInstance {
    const { route } = this.resolve(url)
    if (PAGE_MAP.get(route)!.tab === undefined) throw new NavigationError(`不是标签页: ${route}`)
    const top = this.current
    if (top?.route === route && this.pages.length === 1) return top
    for (const page of [...this.pages].reverse()) {
      if (page.entry.tab === undefined) this.close(page)
      else this.setVisible(page, false)
    }
    this.pages.splice(0)
    const kept = this.tabs.get(route)
    if (kept) {
      this.pages.push(kept)
      this.setVisible(kept, true)
      this.changed({ kind: 'replace' })
      return kept
    }
    return this.open(route, {}, { kind: 'replace' })
  }

  relaunch(url: string): PageInstance {
    const location = this.resolve(url)
    for (const page of [...this.pages].reverse()) this.close(page)
    for (const page of this.tabs.values()) if (page.loaded) this.close(page)
    this.pages.splice(0)
    this.tabs.clear()
    const query = PAGE_MAP.get(location.route)!.tab !== undefined ? {} : location.query
    return this.open(location.route, query, { kind: 'replace' })
  }

  /** Goes back by n pages; the first page of the stack always stays. */
  back(n = 1): PageInstance | undefined {
    const count = Math.min(Math.max(1, Math.floor(n)), this.pages.length - 1)
    if (count <= 0) return this.current
    for (let i = 0; i < count; i++) this.close(this.current!)
    const top = this.current!
    this.setVisible(top, true)
    this.changed({ kind: 'back', count })
    return top
  }

  /** Back by n pages from `page`, only while it is still the top page (a late back after the user moved on). */
  backFrom(page: PageInstance | undefined, n = 1): PageInstance | undefined {
    return page !== undefined && page === this.current ? this.back(n) : this.current
  }

  /** The view layer mounted the page: its hooks are registered, so it loads (and shows). */
  mounted(page: PageInstance): void {
    if (page.loaded || !this.isAlive(page)) return
    page.loaded = true
    this.run(page, 'load', page.query)
    if (page === this.current && this.foreground) this.setVisible(page, true)
  }

  /** The client moved to the background or came back: the top page hides or shows. */
  setForeground(foreground: boolean): void {
    this.foreground = foreground
    const top = this.current
    if (top) this.setVisible(top, foreground)
  }

  run(page: PageInstance, hook: HookName, arg?: unknown): void {
    for (const fn of page.hooks[hook]) {
      try {
        const result = fn(arg)
        if (result instanceof Promise) result.catch((error) => console.error(`页面 ${page.route} ${hook} 失败`, error))
      } catch (error) {
        console.error(`页面 ${page.route} ${hook} 失败`, error)
      }
    }
  }

  private resolve(url: string) {
    const location = parseUrl(url)
    if (!PAGE_MAP.has(location.route)) throw new NavigationError(`页面不存在: ${location.route}`)
    return location
  }

  private open(route: string, query: Query, change: StackChange): PageInstance {
    const entry = PAGE_MAP.get(route)!
    const page = reactive({
      id: this.nextId++,
      route,
      query,
      entry,
      title: entry.title,
      hooks: { load: [], show: [], hide: [], unload: [], pullDownRefresh: [] },
      loaded: false,
      visible: false,
    }) as PageInstance
    if (entry.tab !== undefined) this.tabs.set(route, page)
    this.pages.push(page)
    this.changed(change)
    return page
  }

  private close(page: PageInstance): void {
    this.setVisible(page, false)
    if (page.loaded) this.run(page, 'unload')
    page.loaded = false
    const at = this.pages.indexOf(page)
    if (at >= 0) this.pages.splice(at, 1)
  }

  private hideCurrent(): void {
    const top = this.current
    if (top) this.setVisible(top, false)
  }

  private setVisible(page: PageInstance, visible: boolean): void {
    if (page.visible === visible) return
    if (visible && (!page.loaded || !this.foreground)) return
    page.visible = visible
    this.run(page, visible ? 'show' : 'hide')
  }

  private isAlive(page: PageInstance): boolean {
    return this.pages.includes(page) || this.tabs.get(page.route) === page
  }

  private changed(change: StackChange): void {
    const top = this.current
    if (top) this.onChange(formatUrl({ route: top.route, query: top.query }), change, this.pages.length)
  }
}
