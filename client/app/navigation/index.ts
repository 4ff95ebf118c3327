// Navigation for pages: one page stack for the client, the address kept in the hash, and the
// hooks a page registers from its setup.
import { inject, type InjectionKey } from 'vue'
import { AddressHistory } from './address-history'
import { HOME_ROUTE } from './page-map'
import { NavigationError, PageStack, type HookName, type PageInstance } from './page-stack'
import { formatUrl, parseUrl, type Query } from './routes'

export type { PageInstance } from './page-stack'
export type { Query } from './routes'

let address: AddressHistory | null = null

export const pages = new PageStack((url, change, depth) => address?.stackChanged(url, change, depth))

const addressOf = (page: PageInstance | undefined) => page && formatUrl({ route: page.route, query: page.query })

/** The route part of the window's address, in the stack's own form. */
function shownAddress(): string {
  return formatUrl(parseUrl(location.hash.replace(/^#/, '') || '/'))
}

/**
 * Keeps the window's history and the page stack together from now on; `unknownPage` runs when the
 * address names no page.
 */
export function followBrowserHistory(unknownPage: () => void): void {
  address = new AddressHistory(
    history,
    {
      depth: () => pages.pages.length,
      addressAt: (depth) => addressOf(pages.pages[depth - 1]),
      back: (count) => pages.back(count),
      open: (url) => {
        try {
          pages.push(url)
          return true
        } catch (error) {
          if (error instanceof NavigationError) return false
          throw error
        }
      },
    },
    (url) => `${location.pathname}${location.search}#${url}`,
  )
  const follow = () => {
    if (!address!.addressChanged(shownAddress())) unknownPage()
  }
  window.addEventListener('popstate', follow)
  window.addEventListener('hashchange', follow)
}

export const navigateTo = (url: string) => pages.push(url)
export const redirectTo = (url: string) => pages.replace(url)
export const switchTab = (url: string) => pages.switchTab(url)
export const reLaunch = (url: string) => pages.relaunch(url)
export const navigateBack = (delta = 1) => pages.back(delta)

/** Back after `ms` from the page shown now; nothing when another page has come on top meanwhile. */
export function navigateBackLater(ms: number, delta = 1): void {
  const from = pages.current
  setTimeout(() => pages.backFrom(from, delta), ms)
}

/** Back one page, or to the home page when there is none to go back to. */
export function backOrHome(): void {
  if (pages.pages.length > 1) pages.back(1)
  else pages.switchTab(HOME_ROUTE)
}

export const PAGE_KEY: InjectionKey<PageInstance> = Symbol('page')

export function usePage(): PageInstance {
  const page = inject(PAGE_KEY)
  if (!page) throw new Error('usePage() outside a page')
  return page
}

function register(hook: HookName, fn: (arg?: unknown) => unknown): void {
  usePage().hooks[hook].push(fn)
}

export const onLoad = (fn: (query: Query) => unknown) => register('load', fn as (arg?: unknown) => unknown)
export const onShow = (fn: () => unknown) => register('show', fn)
export const onHide = (fn: () => unknown) => register('hide', fn)
export const onUnload = (fn: () => unknown) => register('unload', fn)
export const onPullDownRefresh = (fn: () => unknown) => register('pullDownRefresh', fn)

/** Sets the navigation bar title of the current page. */
export function setNavigationBarTitle(title: string): void {
  const top = pages.current
  if (top) top.title = title
}
