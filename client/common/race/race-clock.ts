// The race clocks: the waiting countdown's status line and the deadline of the race itself.
import { toNumber } from '../numbers'
import { formatClock, minutesOf } from './race-format'

/** The status line of the waiting area. */
export function waitingLine(waitLeft: number, counting: boolean, players: number): string {
  if (counting && waitLeft <= 0) return '正在开局…'
  if (counting) return `等待开局（剩余 ${formatClock(waitLeft)}）· 已有 ${players} 人`
  return `已加入房间，等待其他玩家（${players}人）…`
}

/** The room's time limit in ms: `durationMinutes`, else `duration_minutes`, else 5 minutes. */
export function raceLimitMs(room: Record<string, unknown>): number {
  return minutesOf(room.durationMinutes ?? room.duration_minutes) * 60000
}

/**
 * The deadline on the local clock. The service also says how much time was left when it sent
 * "raceStart", which holds even when this machine's clock is wrong; without it the deadline is
 * `startTs` (or the arrival) plus the limit.
 */
export function raceDeadline(frame: { startTs?: unknown; remainingMs?: unknown }, limitMs: number, now: number): number {
  const remaining = toNumber(frame.remainingMs, NaN)
  if (Number.isFinite(remaining) && remaining >= 0) return now + Math.min(remaining, limitMs)
  const start = toNumber(frame.startTs, NaN)
  return (Number.isFinite(start) && start > 0 ? start : now) + limitMs
}

/** Whole seconds left to the deadline (never negative). */
export const secondsLeft = (deadline: number, now: number): number => Math.max(0, Math.ceil((deadline - now) / 1000))
