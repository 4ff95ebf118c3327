// Calls of the camp service "instructor/index.php": the action travels in the query and the body,
// success is `code` 0.
import { requestPostJSON } from '../../app/request'
import { storage } from '../../app/storage'

export const CAMP_PATH = 'instructor/index.php'
export const ANALYSIS_PATH = 'instructor/save_camp_analysis.php'
/** Opens a new camp session for the signed-in user; the answer carries `data.sessionId`. */
export const OPEN_CAMP_ACTION = 'open_camp'

export interface CampAnswer {
  code?: number
  message?: string
  data?: any
}

/** Posts one camp action; transport failures and non-200 statuses reject, the answer is not judged. */
export async function campAction(action: string, body: Record<string, unknown>): Promise<CampAnswer> {
  const answer = await requestPostJSON({ url: `${CAMP_PATH}?action=${encodeURIComponent(action)}`, data: { action, ...body } })
  return answer && typeof answer === 'object' ? answer : {}
}

export const campSucceeded = (answer: CampAnswer): boolean => answer.code === 0

/** The stored user's `userid`, or "" when nobody is signed in. */
export function storedUserid(): string {
  const user = storage.get('userInfo')
  return user && typeof user.userid === 'string' ? user.userid : user && typeof user.userid === 'number' ? String(user.userid) : ''
}

/** Routes of the camp pages other pages open. */
export const CAMP_ROUTES = {
  hub: '/pages/instructor/instructor',
  training: '/pages/instructor/camp/training/training',
  evaluation: '/pages/instructor/camp/evaluation/evaluation',
  history: '/pages/instructor/camp/camp_history/camp_history',
  guide: '/pages/instructor/camp/guide/guide',
} as const

/** A page address with component-encoded query values. */
export function campUrl(route: string, query: Record<string, string | number>): string {
  const text = Object.entries(query)
    .map(([k, v]) => `${k}=${encodeURIComponent(String(v))}`)
    .join('&')
  return text ? `${route}?${text}` : route
}

export function dailyReportUrl(sessionId: string, dayNumber: number, userid = storedUserid()): string {
  return campUrl(CAMP_ROUTES.evaluation, { sessionId, type: 'daily', dayNumber, userid })
}

export function finalReportUrl(sessionId: string, userid = storedUserid()): string {
  return campUrl(CAMP_ROUTES.evaluation, { sessionId, type: 'final', userid })
}
