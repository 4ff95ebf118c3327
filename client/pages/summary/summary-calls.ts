// The summary's service calls: the report check, the activity outcome and the activity reward.
// Each yields a plain value; the page decides what the user sees.
import { requestPostJSON } from '../../app/request'
import {
  streakAtDailyLimit,
  streakFromProgress,
  type StreakReport,
  type TargetResult,
} from '../../common/activity-outcome'
import { toNumber } from '../../common/numbers'

/** The report's address when the service has one; null when it has none yet. Rejects on failure. */
export async function checkReport(sessionId: string): Promise<string | null> {
  const answer = await requestPostJSON({ url: 'report/new_check_report.php', data: { session_id: sessionId } })
  return answer?.has_report === true && typeof answer.report_url === 'string' ? answer.report_url : null
}

export interface ActivityOutcome {
  openid: string
  activityId: string
  activityType: string
  sessionId: string
  results: TargetResult[]
  figures: { totalReturnRate: unknown; winRate: unknown; maxDrawdown: unknown; profitLossRatio: unknown }
}

/** `limit`: the day's participations are used up and the run did not count. */
export type ActivityAnswer = { kind: 'progress' | 'limit'; streak: StreakReport } | null

/** Reports the run to the challenge; null for any other answer. Rejects on a failed request. */
export async function sendActivityOutcome(outcome: ActivityOutcome): Promise<ActivityAnswer> {
  const answer = await requestPostJSON({
    url: 'activity/activity/update_progress_v2.php',
    data: {
      openid: outcome.openid,
      activity_id: outcome.activityId,
      activity_type: outcome.activityType,
      session_id: outcome.sessionId,
      target_results: outcome.results,
      target_achieved: outcome.results.every((r) => r.achieved),
      total_return_rate: outcome.figures.totalReturnRate,
      win_rate: outcome.figures.winRate,
      max_drawdown: outcome.figures.maxDrawdown,
      profit_loss_ratio: outcome.figures.profitLossRatio,
    },
  })
  if (answer?.code === 0) return { kind: 'progress', streak: streakFromProgress(answer.data) }
  if (answer?.code === 403) return { kind: 'limit', streak: streakAtDailyLimit(answer.data) }
  return null
}

const DEFAULT_REWARD_POINTS = 10

export type RewardAnswer = { ok: true; points: number } | { ok: false; message: string }

/** Claims the challenge reward; the id travels as `activity_type`. Rejects on a failed request. */
export async function claimReward(openid: string, activityId: string): Promise<RewardAnswer> {
  const answer = await requestPostJSON({
    url: 'activity/activity/claim_reward.php',
    data: { openid, activity_type: activityId },
  })
  if (answer?.code === 0) {
    const points = answer.data?.reward_points
    return { ok: true, points: points === undefined || points === null ? DEFAULT_REWARD_POINTS : toNumber(points) }
  }
  return { ok: false, message: typeof answer?.message === 'string' && answer.message ? answer.message : '领取失败' }
}
