// What the room page makes of each "detail" load: who newly entered, what a status change means,
// and which actions the bottom bar offers.
import { toNumber } from '../numbers'

export interface RaceMember {
  id?: unknown
  seat_no?: unknown
  openid?: unknown
  nickname?: unknown
  avatar_url?: unknown
  status?: unknown
  rank?: unknown
  final_rate?: unknown
  finish_ts?: unknown
  reward_points?: unknown
  paid_points?: unknown
}

export interface RaceRoom {
  id?: unknown
  room_no?: unknown
  title?: unknown
  notice?: unknown
  status?: unknown
  type?: unknown
  creator_openid?: unknown
  member_count?: unknown
  max_players?: unknown
  init_capital?: unknown
  duration_days?: unknown
  duration_minutes?: unknown
  wait_minutes?: unknown
  enter_type?: unknown
  entry_points?: unknown
  prize_pool?: unknown
  start_time?: unknown
  ended_at?: unknown
  stock_codes?: unknown
  [field: string]: unknown
}

export const PREPARING = 0
export const RUNNING = 1
export const ENDED = 2
export const DISSOLVED = 4

const memberKey = (member: RaceMember): string => String(member.openid ?? member.id ?? '')

/** The toast for members not in the previous load; null on the first load or when nobody is new. */
export function newMembersText(previous: readonly RaceMember[] | null, current: readonly RaceMember[]): string | null {
  if (previous === null) return null
  const known = new Set(previous.map(memberKey))
  const fresh = current.filter((member) => !known.has(memberKey(member)))
  if (fresh.length === 0) return null
  const name = typeof fresh[0].nickname === 'string' && fresh[0].nickname !== '' ? fresh[0].nickname : '有选手'
  return fresh.length === 1 ? `${name} 已报名` : `${name} 等 ${fresh.length} 人已报名`
}

export type StatusChange = 'started' | 'ended' | 'dissolved' | null

/** A room seen preparing and then ended, never running, was dissolved as far as the user can tell. */
export function statusChange(previous: number | null, current: number): StatusChange {
  if (previous === null || previous === current) return null
  if (current === RUNNING) return 'started'
  if (current === DISSOLVED || (previous === PREPARING && current === ENDED)) return 'dissolved'
  if (previous === RUNNING && current === ENDED) return 'ended'
  return null
}

/** Entered: an own member record that has not left. */
export const hasEntered = (members: readonly RaceMember[], openid: string): boolean =>
  openid !== '' && members.some((m) => m.openid === openid && toNumber(m.status) !== 3)

export type RoomAction = 'wait' | 'dissolve' | 'leave' | 'enter' | 'race' | 'result'

export interface RoomBar {
  actions: RoomAction[]
  text: string
}

export function roomBar(room: RaceRoom, members: readonly RaceMember[], openid: string): RoomBar {
  const status = toNumber(room.status, -1)
  const entered = hasEntered(members, openid)
  const host = openid !== '' && room.creator_openid === openid
  if (status === PREPARING) return { actions: entered ? ['wait', host ? 'dissolve' : 'leave'] : ['enter'], text: '' }
  if (status === RUNNING) return entered ? { actions: ['race'], text: '' } : { actions: [], text: '比赛已开始，无法加入' }
  if (status === DISSOLVED) return { actions: [], text: '房间已解散，门票已原路退还' }
  return { actions: ['result'], text: '' }
}

export const ACTION_LABELS: Record<RoomAction, string> = {
  wait: '进 入 等 待 开 局',
  dissolve: '解 散 房 间',
  leave: '退 出 房 间',
  enter: '立 即 报 名',
  race: '进 入 对 战',
  result: '查 看 结 果',
}
