// How races show rates, money, clocks, statuses and dates, the same on every race page.
import { fixed2, toNumber } from '../numbers'

/** "--" when missing or not a number; "+" for values at or above zero; two decimals and "%". */
export function raceRate(value: unknown): string {
  if (value === null || value === undefined || value === '') return '--'
  const n = typeof value === 'number' ? value : Number(value)
  if (!Number.isFinite(n)) return '--'
  return `${n >= 0 ? '+' : ''}${fixed2(n)}%`
}

/** Whole seconds as mm:ss (negative counts as zero). */
export function formatClock(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds))
  const two = (n: number) => String(n).padStart(2, '0')
  return `${two(Math.floor(s / 60))}:${two(s % 60)}`
}

const ROOM_STATUS: Record<number, string> = { 0: '筹备中', 1: '进行中', 2: '已结束', 4: '已解散' }
const MEMBER_STATUS: Record<number, string> = { 0: '已报名', 1: '进行中', 2: '已完赛', 3: '已退出' }

export const roomStatusText = (status: unknown): string => ROOM_STATUS[Number(status)] ?? '未知'
export const memberStatusText = (status: unknown): string => MEMBER_STATUS[Number(status)] ?? '未知'

export const isTicketRoom = (room: { enter_type?: unknown }): boolean => Number(room.enter_type) === 2

export function entryText(room: { enter_type?: unknown; entry_points?: unknown }): string {
  return isTicketRoom(room) ? `🎫 ${toNumber(room.entry_points)} 积分` : '🎫 免费'
}

// Minutes shown as 5 when the room lacks them.
export const minutesOf = (value: unknown): number => toNumber(value) || 5

/** "结束于 MM-DD HH:mm" from a date-time text ("T" allowed), or "已结束" when it does not parse. */
export function endedAtText(value: unknown): string {
  const match = /^\d{4}-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})/.exec(typeof value === 'string' ? value.trim() : '')
  return match ? `结束于 ${match[1]}-${match[2]} ${match[3]}:${match[4]}` : '已结束'
}

/** The first 16 characters of a date-time with "T" as a blank; "" when missing. */
export const startTimeText = (value: unknown): string => (typeof value === 'string' ? value.slice(0, 16).replace('T', ' ') : '')

const MEDALS = ['🥇', '🥈', '🥉']

/** 🥇🥈🥉 for ranks 1 to 3, the number after that, "-" when unranked. */
export function medal(rank: unknown): string {
  const n = toNumber(rank)
  if (n <= 0) return '-'
  return MEDALS[n - 1] ?? String(n)
}

/** "YYYYMMDD" as "YYYY-MM-DD"; other texts as they are; "--" when empty. */
export function dashedDate(value: unknown): string {
  const text = typeof value === 'string' ? value : ''
  if (!text) return '--'
  return /^\d{8}$/.test(text) ? `${text.slice(0, 4)}-${text.slice(4, 6)}-${text.slice(6)}` : text
}
