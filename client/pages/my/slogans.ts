import { defaultUser, type UserInfo } from '../../app/user'

export const SLOGANS = [
  '熟能生巧',
  '投资有风险，入市需谨慎',
  '知行合一，方得始终',
  '市场永远是对的',
  '耐心是投资者最好的美德',
  '风险控制比盈利更重要',
] as const

/** The slogan after `current`, round the list; an unknown one is followed by the first. */
export function nextSlogan(current: string): string {
  const at = SLOGANS.indexOf(current as (typeof SLOGANS)[number])
  return SLOGANS[at < 0 ? 0 : (at + 1) % SLOGANS.length]
}

/** The slogan a stored user record holds, or "" (a fresh profile stores no record). */
export function storedSlogan(stored: unknown): string {
  const slogan = stored && typeof stored === 'object' ? (stored as { slogan?: unknown }).slogan : undefined
  return typeof slogan === 'string' ? slogan : ''
}

/** The stored record with the slogan set; without a record, the signed-out default one carries it. */
export function withSlogan(stored: unknown, slogan: string): UserInfo {
  const record = stored && typeof stored === 'object' ? (stored as UserInfo) : defaultUser()
  return { ...record, slogan }
}
