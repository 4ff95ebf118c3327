// The race service client: every call yields a reply with a code and never throws.
import { currentUser } from '../../app/login-actions'
import { transport } from '../../app/request'
import { isLoggedIn, type UserInfo } from '../../app/user'
import { showToast } from '../../app/ui'
import { networkReply, readRaceReply, type RaceReply } from '../../common/race/race-reply'

async function raceCall(url: string, action: string, fields: Record<string, unknown>): Promise<RaceReply> {
  try {
    const result = await transport({ url, method: 'POST', header: { 'Content-Type': 'application/json' }, data: { action, ...fields } })
    return readRaceReply(result.data)
  } catch {
    return networkReply()
  }
}

export const raceRoomApi = (action: string, fields: Record<string, unknown> = {}) => raceCall('news/race_room.php', action, fields)
export const racePointsApi = (action: string, fields: Record<string, unknown> = {}) => raceCall('signin/signin/race_points.php', action, fields)

/** The signed-in user, or null. */
export function getCurrentUser(): UserInfo | null {
  const user = currentUser()
  return isLoggedIn(user) ? user : null
}

/** The signed-in user; toasts "请先登录" and yields null without one. */
export function requireUser(): UserInfo | null {
  const user = getCurrentUser()
  if (!user) showToast({ title: '请先登录', icon: 'none' })
  return user
}

export const toast = (title: string) => showToast({ title, icon: 'none' })

export const HALL_ROUTE = '/pages/race/hall/hall'
export const roomUrl = (key: { room_id?: unknown; room_no?: unknown }) =>
  key.room_id !== undefined && key.room_id !== '' ? `/pages/race/room/room?room_id=${encodeURIComponent(String(key.room_id))}` : `/pages/race/room/room?room_no=${encodeURIComponent(String(key.room_no ?? ''))}`
export const raceUrl = (roomId: unknown) => `/pages/race/battle/battle?room_id=${encodeURIComponent(String(roomId))}`
export const resultUrl = (roomId: unknown) => `/pages/race/result/result?room_id=${encodeURIComponent(String(roomId))}`
