// Invite and battle codes carried in the client's address, and the guard of battle routing.
import { config } from './config'

export interface LaunchOptions {
  path?: string
  query?: Record<string, string> | string
  invite_code?: string
  url?: string
}

function decode(text: string): string {
  try {
    return decodeURIComponent(text)
  } catch {
    return text
  }
}

function valueAfter(text: string | undefined, name: string, stops: string): string {
  if (!text) return ''
  const at = text.indexOf(`${name}=`)
  if (at < 0) return ''
  const rest = text.slice(at + name.length + 1)
  let end = rest.length
  for (const stop of stops) {
    const i = rest.indexOf(stop)
    if (i >= 0 && i < end) end = i
  }
  return decode(rest.slice(0, end))
}

/** The first invite code of the options: query object, query text, own field, path, address. */
export function findInviteCode(options: LaunchOptions | undefined): string {
  if (!options) return ''
  try {
    const { query } = options
    if (query && typeof query === 'object' && query.invite_code) return String(query.invite_code)
    if (typeof query === 'string') {
      const fromText = valueAfter(query, 'invite_code', '&')
      if (fromText) return fromText
    }
    if (options.invite_code) return String(options.invite_code)
    return valueAfter(options.path, 'invite_code', '&#') || valueAfter(options.url, 'invite_code', '&#')
  } catch {
    return ''
  }
}

/** The battle code of the first options that carry one. */
export function findBattleCode(candidates: (LaunchOptions | undefined)[]): string {
  for (const options of candidates) {
    if (!options) continue
    const { query } = options
    if (query && typeof query === 'object' && query.battle_code) return String(query.battle_code)
    if (typeof query === 'string') {
      const fromText = valueAfter(query, 'battle_code', '&')
      if (fromText) return fromText
    }
    const fromPath = valueAfter(`${options.path ?? ''}${options.url ?? ''}`, 'battle_code', '&#')
    if (fromPath) return fromPath
  }
  return ''
}

export const BATTLE_ROUTE_GUARD_MS = 2000

/** Routing happens once per code, and never twice within the guard time. */
export function mayRouteBattle(code: string, lastCode: string, lastAt: number, now: number): boolean {
  if (!code || code === lastCode) return false
  return now - lastAt >= BATTLE_ROUTE_GUARD_MS
}

/** Options of the current address: page query, route query, path and the whole address. */
export function addressOptions(href: string): LaunchOptions {
  const url = new URL(href)
  const hash = url.hash.replace(/^#/, '')
  const q = hash.indexOf('?')
  const routeQuery = q < 0 ? '' : hash.slice(q + 1)
  const query: Record<string, string> = {}
  for (const text of [url.search.replace(/^\?/, ''), routeQuery]) {
    for (const [k, v] of new URLSearchParams(text)) if (!(k in query)) query[k] = v
  }
  return { path: q < 0 ? hash : hash.slice(0, q), query, url: href }
}

/** The address without a `battle_code` in its page query (the hash is kept as it is). */
export function withoutBattleCode(href: string): string {
  const url = new URL(href)
  if (!url.searchParams.has('battle_code')) return href
  url.searchParams.delete('battle_code')
  return url.href
}

type Here = { origin: string; pathname: string }

/** Where others open this client: its public address when set, else the address it runs at. */
const clientAddress = (here: Here): string => config.publicWebUrl || here.origin + here.pathname

/** The link a friend opens to be invited: the client's public address and the invite page. */
export function inviteLink(inviteCode: string, here: Here = location): string {
  return `${clientAddress(here)}#/pages/points/invite_friend/invite_friend?invite_code=${encodeURIComponent(inviteCode)}`
}

/** Where a battle invitation leads: the landing page when one is set, else this client, whose start
 * takes the `battle_code` to the matching page. */
export function battleLandingAddress(here: Here = location): string {
  return config.battleLandingUrl || clientAddress(here)
}
