// The race result page: the ranking order, the finished count, the poll delays and the own card.
import { toNumber } from '../numbers'
import { ENDED, type RaceMember } from './room-watch'

/** Rank ascending with the unranked (0) last; ties by seat. */
export function sortRanking(members: readonly RaceMember[]): RaceMember[] {
  const key = (m: RaceMember) => (toNumber(m.rank) > 0 ? toNumber(m.rank) : Number.POSITIVE_INFINITY)
  return [...members].sort((a, b) => key(a) - key(b) || toNumber(a.seat_no) - toNumber(b.seat_no))
}

export const isSettled = (room: { status?: unknown } | null): boolean => room !== null && toNumber(room.status, -1) >= ENDED

/** 3 s for the first 6 polls, 5 s up to the 15th, 10 s after that (`polls` already made). */
export function pollDelayMs(polls: number): number {
  if (polls < 6) return 3000
  if (polls < 15) return 5000
  return 10000
}

export const SLOW_POLLS = 15

/** Finished members; this client counts once more when it finished but the service has not caught up. */
export function finishedCount(members: readonly RaceMember[], openid: string, finishedLocally: boolean): number {
  const done = members.filter((m) => toNumber(m.status) === 2).length
  const own = members.find((m) => m.openid === openid)
  return done + (finishedLocally && (!own || toNumber(own.status) !== 2) ? 1 : 0)
}

export function progressPercent(finished: number, total: number): number {
  return total > 0 ? Math.min(100, Math.round((finished / total) * 100)) : 0
}

/** The own card's place: "冠军 🏆", "第 n 名", "未完成", "结算中", or "未上榜". */
export function ownPlace(own: RaceMember | undefined, settled: boolean): string {
  if (own && toNumber(own.status) === 3) return '未完成'
  const rank = toNumber(own?.rank)
  if (rank === 1) return '冠军 🏆'
  if (rank > 1) return `第 ${rank} 名`
  return settled ? '未上榜' : '结算中'
}

/** A ranking row's status: finished with the time taken, not finished, racing, entered. */
export function rowStatus(member: RaceMember): string {
  const status = toNumber(member.status)
  if (status === 2) {
    const ms = toNumber(member.finish_ts)
    if (ms <= 0) return '完赛'
    const s = Math.floor(ms / 1000)
    return `完赛 · ${Math.floor(s / 60)}分${String(s % 60).padStart(2, '0')}秒`
  }
  if (status === 3) return '未完成'
  if (status === 1) return '进行中'
  return '已报名'
}
