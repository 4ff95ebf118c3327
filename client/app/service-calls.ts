// Small shared service calls of the session: settings, user upload, notices, players, sign-in
// status, report address.
import { request, requestPost, requestPostJSON, SESSION_HEADER } from './request'
import { storage } from './storage'
import { showToast } from './ui'
import { isLoggedIn, normalizeAvatar, uploadableUser, type UserInfo } from './user'

const SETTINGS_FIELDS = ['mode', 'initCap', 'maList', 'macdList', 'volList', 'rsiList', 'kdjList', 'bollList', 'series'] as const

/** Replaces the stored settings with the service's copy. */
export async function fetchSettings(user: UserInfo): Promise<void> {
  try {
    const answer = await request({ url: 'new_setting.php', data: { openid: user.openid } })
    if (answer?.success === true && answer.settings && typeof answer.settings === 'object') {
      storage.set('settings', answer.settings)
      return
    }
  } catch (error) {
    console.error('获取设置失败', error)
  }
  showToast({ title: '获取设置失败，请重试', icon: 'none', duration: 2000 })
}

/** Sends the stored settings; the answer is not read. */
export function updatesettings(user: UserInfo): Promise<unknown> {
  const settings = storage.get('settings') || {}
  const data: Record<string, unknown> = { openid: user.openid }
  for (const field of SETTINGS_FIELDS) data[field] = settings[field]
  return requestPostJSON({ url: 'new_setting.php', data }).catch((error) => console.error('上传设置失败:', error))
}

export async function uploadUserInfoToServer(user: UserInfo): Promise<unknown> {
  try {
    return await requestPost({
      url: 'newlogout.php',
      data: { openid: user.openid, rawData: JSON.stringify(uploadableUser(user)) },
    })
  } catch (error) {
    console.error('上传用户信息失败:', error)
    throw error
  }
}

/** Ends the given session token on the service; a failure only leaves it to run out. */
export function endServiceSession(openid: string, token: string): Promise<unknown> {
  if (!token) return Promise.resolve()
  return requestPostJSON({ url: 'session_logout.php', data: { openid }, header: { [SESSION_HEADER]: token } }).catch((error) =>
    console.error('结束登录会话失败:', error),
  )
}

export interface Notice {
  id: number | string
  title: string
  summary: string
  content: string
  created_at: string
  important: boolean | number
}

/** The notices as the service sends them (oldest first). */
export async function getNotice(target?: ((answer: Notice[]) => void) | { notifications?: Notice[] }): Promise<Notice[]> {
  try {
    const answer = await request({ url: 'news/get_notifications.php' })
    if (typeof target === 'function') target(answer)
    else if (target && typeof target === 'object') target.notifications = answer
    return answer
  } catch (error) {
    showToast({ title: '获取通知失败', icon: 'none', duration: 2000 })
    throw error
  }
}

/** Reads a player's public record, keeps it as "user2Info" and sets target[key]. */
export async function fetchUserInfo(openid: string, key?: string, target?: Record<string, unknown>): Promise<UserInfo | null> {
  const answer = await requestPostJSON({ url: 'news/getplayersInfo.php', data: { openid } })
  if (answer?.success !== true) return null
  const player = normalizeAvatar({ ...(answer.data ?? {}) }) as UserInfo
  if (target && key) target[key] = player
  storage.set('user2Info', player)
  return player
}

export interface SignStatus {
  totalPoints?: number
  signed?: boolean
  [field: string]: unknown
}

export async function getSignStatus(user: UserInfo | null, callback: (data: SignStatus) => void): Promise<void> {
  if (!isLoggedIn(user)) return
  const answer = await request({ url: 'signin/signin/getsignstatus.php', data: { openid: user.openid } })
  if (answer?.code === 0) callback(answer.data ?? {})
}

export async function getReportUrl(sessionId: string): Promise<string> {
  let answer
  try {
    answer = await requestPostJSON({ url: 'report/get_report.php', data: { session_id: sessionId } })
  } catch {
    throw new Error('网络请求失败')
  }
  if (answer?.has_report === true) return answer.report_url
  throw new Error(answer?.error || '无效的响应格式')
}
