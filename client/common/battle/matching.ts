// The matching page's rules: who the opponent of a match is, the ready countdown, when both sides are
// ready, and what the query asks for.

export const READY_SECONDS = 30
export const MATCH_WAIT_MS = 60000
export const OPEN_WAIT_MS = 15000
export const REOPEN_DELAY_MS = 2000
export const MAX_REOPENS = 5
export const HANDOVER_MS = 2000
export const INVITE_MINUTES = 30

export interface Match {
  user1_openid: string
  user2_openid: string
}

export type MatchingMode = 'quick' | 'invite'

export interface MatchingQuery {
  mode: MatchingMode
  code: string
  host: boolean
}

// An invitation link's battle_code stands in for a missing code and means an invitation.
export function readMatchingQuery(query: Record<string, string | undefined>): MatchingQuery {
  const code = query.code || query.battle_code || ''
  const mode: MatchingMode = query.mode === 'invite' || (!query.code && query.battle_code) ? 'invite' : 'quick'
  return { mode, code: mode === 'invite' ? code : '', host: mode === 'invite' && query.host === '1' }
}

export function readMatch(value: unknown): Match | null {
  if (!value || typeof value !== 'object') return null
  const m = value as Record<string, unknown>
  return { user1_openid: String(m.user1_openid ?? ''), user2_openid: String(m.user2_openid ?? '') }
}

// Whichever id is not the own one; null when neither is the own id.
export function opponentOf(match: Match, own: string): string | null {
  if (match.user1_openid === own) return match.user2_openid || null
  if (match.user2_openid === own) return match.user1_openid || null
  return null
}

export interface ReadyState {
  own: boolean
  opponent: boolean
  // Set once, when both sides are ready and the hand-over to the battle page has begun.
  handedOver: boolean
  secondsLeft: number
}

export const initialReady = (): ReadyState => ({ own: false, opponent: false, handedOver: false, secondsLeft: READY_SECONDS })

// A "start" frame marks the opponent ready only when it names the opponent.
export function opponentStarted(state: ReadyState, startedBy: unknown, opponent: string): ReadyState {
  return typeof startedBy === 'string' && startedBy !== '' && startedBy === opponent ? { ...state, opponent: true } : state
}

// True the first time both sides are ready; the caller then hands over.
export function shouldHandOver(state: ReadyState): boolean {
  return state.own && state.opponent && !state.handedOver
}

export const countdownLabel = (seconds: number): string => `准备倒计时 ${seconds}s`
export const countdownFraction = (seconds: number): number => Math.max(0, Math.min(1, seconds / READY_SECONDS))

// The inviter retries a dropped socket after 2 s, at most five times in a row.
export function mayReopen(query: MatchingQuery, cancelled: boolean, reopens: number): boolean {
  return query.mode === 'invite' && !cancelled && reopens < MAX_REOPENS
}
