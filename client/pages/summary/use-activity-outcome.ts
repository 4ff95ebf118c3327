// A run opened from an activity: its outcome goes to the challenge, and the progress dialog shows
// the streak and offers the reward. Failed requests change nothing but the toasts named here.
import { ref } from 'vue'
import { app } from '../../app/app'
import { currentUser } from '../../app/login-actions'
import { navigateBack, navigateBackLater } from '../../app/navigation'
import { hideLoading, showLoading, showToast } from '../../app/ui'
import { appendResult } from '../../app/sync'
import { isLoggedIn } from '../../app/user'
import { challengeDialog, targetResults, type ChallengeDialog } from '../../common/activity-outcome'
import type { GoalRecord, ResultRecord } from '../../common/record-types'
import { claimReward, sendActivityOutcome } from './summary-calls'

export interface ActivityQuery {
  activityId: string
  activityType: string
}

// Summary, chart page and random page lie above the activity page.
const BACK_TO_ACTIVITY = 3
const LEAVE_DELAY_MS = 1500

export function useActivityOutcome() {
  const dialog = ref<ChallengeDialog | null>(null)
  let activity: ActivityQuery = { activityId: '', activityType: 'winning_streak' }
  let claiming = false

  async function report(query: ActivityQuery, record: ResultRecord, goals: GoalRecord[]): Promise<void> {
    activity = query
    const user = currentUser()
    if (!isLoggedIn(user)) return
    const results = targetResults(goals, record)
    try {
      // The service judges the run by the record it holds: it must have it first, whatever the
      // upload queue is doing meanwhile.
      await appendResult(user, record)
      const answer = await sendActivityOutcome({
        openid: user.openid,
        activityId: query.activityId,
        activityType: query.activityType,
        sessionId: record.session_id,
        results,
        figures: record,
      })
      if (!answer) return
      if (answer.kind === 'limit') showToast({ title: '今日参与次数已达上限' })
      dialog.value = challengeDialog(answer.streak, results)
    } catch (error) {
      console.error('活动进度更新失败', error)
    }
  }

  function close(): void {
    dialog.value = null
    navigateBack(BACK_TO_ACTIVITY)
  }

  async function claim(): Promise<void> {
    if (claiming) return
    claiming = true
    showLoading({ title: '领取中...', mask: true })
    try {
      const answer = await claimReward(currentUser().openid, activity.activityId)
      hideLoading()
      if (!answer.ok) {
        showToast({ title: answer.message })
        return
      }
      showToast({ title: `获得${answer.points}积分！`, icon: 'success', duration: 2000 })
      dialog.value = null
      app.rewardClaimedInSummary = true
      app.claimedRewardPoints = answer.points
      navigateBackLater(LEAVE_DELAY_MS, BACK_TO_ACTIVITY)
    } catch (error) {
      hideLoading()
      console.error('领取奖励失败', error)
      showToast({ title: '网络错误，请重试' })
    } finally {
      claiming = false
    }
  }

  function act(): void {
    if (dialog.value?.status === 'completed') void claim()
    else close()
  }

  return { dialog, report, close, act }
}
