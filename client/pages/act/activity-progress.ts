// The challenge progress the detail page shows: the service's figures with their defaults.
import { toNumber } from '../../common/numbers'
import { STREAK_NEEDED } from '../../common/activity-outcome'

export interface ActivityProgress {
  current_streak: number
  target_streak: number
  reward_claimed: boolean
}

export const EMPTY_PROGRESS: ActivityProgress = { current_streak: 0, target_streak: STREAK_NEEDED, reward_claimed: false }

export function progressFrom(data: unknown): ActivityProgress {
  const d = (data && typeof data === 'object' ? data : {}) as Record<string, unknown>
  return {
    current_streak: toNumber(d.current_streak, 0),
    target_streak: d.target_streak === undefined ? STREAK_NEEDED : toNumber(d.target_streak, STREAK_NEEDED),
    reward_claimed: d.reward_claimed === true,
  }
}

export function isCompleted(progress: ActivityProgress): boolean {
  return progress.current_streak >= progress.target_streak
}

export function progressPercent(progress: ActivityProgress): number {
  if (progress.target_streak <= 0) return 100
  return Math.round(Math.min((progress.current_streak / progress.target_streak) * 100, 100))
}

/** What "开始训练" does: a toast when the round is over, otherwise the training address. */
export function startTraining(progress: ActivityProgress, claimed: boolean, activityId: string): { toast: string } | { url: string } {
  if (isCompleted(progress) && claimed) return { toast: '活动已完成' }
  if (isCompleted(progress)) return { toast: '请先领取奖励' }
  return {
    url: `/pages/train/random/random?fromActivity=true&activityId=${encodeURIComponent(activityId)}&activityType=winning_streak`,
  }
}
