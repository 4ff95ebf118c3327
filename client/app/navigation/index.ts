// Navigation for pages: one page stack for the client, the address kept in the hash, and the
// hooks a page registers from its setup.
import { inject, type InjectionKey } from 'vue'
import { PageStack, type HookName, type PageInstance } from './page-stack'
import type { Query } from './routes'

export type { PageInstance } from './page-stack'
export type { Query } from './routes'

function syncAddress(url: string): void {
  if (typeof history === 'undefined') return
  // One history entry: the page stack, not the browser, decides what "back" means.
  history.replaceState(history.state, '', `${location.pathname}${location.search}#${url}`)
}

export const pages = new PageStack(syncAddress)

export const navigateTo = (url: string) => pages.push(url)
export const redirectTo = (url: string) => pages.replace(url)
export const switchTab = (url: string) => pages.switchTab(url)
export const reLaunch = (url: string) => pages.relaunch(url)
export const navigateBack = (delta = 1) => pages.back(delta)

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
