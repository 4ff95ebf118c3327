// The login page sends the web view back with `code` and `state`, in the page query before "#"
// or in the route's query after it. The state must be the one this client made for the login.
import { randomHex } from './random-id'

export interface LoginCallback {
  code: string
  state: string
}

function split(href: string) {
  const hashAt = href.indexOf('#')
  const beforeHash = hashAt < 0 ? href : href.slice(0, hashAt)
  const hash = hashAt < 0 ? '' : href.slice(hashAt)
  const q = beforeHash.indexOf('?')
  const base = q < 0 ? beforeHash : beforeHash.slice(0, q)
  const pageQuery = q < 0 ? '' : beforeHash.slice(q + 1)
  const rq = hash.indexOf('?')
  const route = rq < 0 ? hash : hash.slice(0, rq)
  const routeQuery = rq < 0 ? '' : hash.slice(rq + 1)
  return { base, pageQuery, route, routeQuery }
}

/** `code` and `state` from the address, when both are present in one of its two queries. */
export function readLoginCallback(href: string): LoginCallback | null {
  const { pageQuery, routeQuery } = split(href)
  for (const text of [pageQuery, routeQuery]) {
    const params = new URLSearchParams(text)
    const code = params.get('code')
    const state = params.get('state')
    if (code && state !== null) return { code, state }
  }
  return null
}

/** The address without `code` and `state`, so that a reload does not log in again. */
export function withoutLoginCallback(href: string): string {
  const { base, pageQuery, route, routeQuery } = split(href)
  const strip = (text: string) => {
    const params = new URLSearchParams(text)
    params.delete('code')
    params.delete('state')
    const rest = params.toString()
    return rest ? `?${rest}` : ''
  }
  return `${base}${strip(pageQuery)}${route}${route || routeQuery ? strip(routeQuery) : ''}`
}

/** A random text for one login attempt. */
export function makeLoginState(): string {
  return randomHex()
}
