// The activity pages' service calls. Each yields a plain value; a failed request rejects.
import { requestPostJSON } from '../../app/request'
import { activitiesFrom, type Activity } from './activity-list'
import { progressFrom, type ActivityProgress } from './activity-progress'

export { claimReward } from '../summary/summary-calls'

function messageOf(answer: any): string {
  return typeof answer?.message === 'string' ? answer.message : ''
}

export type Answer<T> = { ok: true; value: T } | { ok: false; message: string }

export async function loadActivities(openid: string): Promise<Answer<Activity[]>> {
  const answer = await requestPostJSON({ url: 'activity/activity/get_activity_config.php', data: { openid } })
  if (answer?.code === 0) return { ok: true, value: activitiesFrom(answer.data ?? []) }
  return { ok: false, message: messageOf(answer) }
}

export async function loadProgress(openid: string, activityId: string): Promise<Answer<ActivityProgress>> {
  const answer = await requestPostJSON({
    url: 'activity/activity/get_activity_progress_v2.php',
    data: { openid, activity_type: activityId },
  })
  if (answer?.code === 0) return { ok: true, value: progressFrom(answer.data) }
  return { ok: false, message: messageOf(answer) || '获取进度失败' }
}

export async function resetProgress(openid: string, activityId: string): Promise<Answer<null>> {
  const answer = await requestPostJSON({
    url: 'activity/activity/reset_progress.php',
    data: { openid, activity_type: activityId, reset_streak: true },
  })
  if (answer?.code === 0) return { ok: true, value: null }
  return { ok: false, message: messageOf(answer) || '重置失败' }
}
