import { afterEach, describe, expect, it, vi } from 'vitest'
import { challengeDialog, streakFromProgress, targetResults, type StreakReport } from '../../common/activity-outcome'
import type { GoalRecord } from '../../common/record-types'
import { claimReward, sendActivityOutcome } from '../../pages/summary/summary-calls'
import { fakeService, type Answer } from '../app/fake-service'

const goals: GoalRecord[] = [
  { title: '绝对收益', name: 'totalReturnRate', value: '5' },
  { title: '盈亏比', name: 'profitLossRatio', value: '2' },
]
const streak = (currentStreak: number): StreakReport => ({
  currentStreak,
  targetStreak: 3,
  completed: currentStreak >= 3,
  dailyCount: 1,
  dailyLimit: 5,
  remainingToday: 4,
})
const won = { totalReturnRate: 6, profitLossRatio: '全胜' }
const lost = { totalReturnRate: 4.2, profitLossRatio: '1.50' }

afterEach(() => vi.unstubAllGlobals())

describe('progress dialog', () => {
  it.each([
    [3, won, '🏆 挑战成功', '恭喜完成连续3次训练挑战！', '您已经达成本轮挑战目标', 'completed', '领取奖励', '🎉 挑战已完成！'],
    [1, won, '✅ 训练成功', '连续成功 1/3 次', '还需连续成功 2 次完成挑战', 'progress', '返回训练', '还需连续成功 2 次'],
    [0, won, '✅ 训练成功', '连续成功 0/3 次', '还需连续成功 3 次完成挑战', 'progress', '返回训练', '还需连续成功 3 次'],
    [3, lost, '❌ 训练失败', '连续挑战中断', '需要重新开始连续3次挑战', 'failed', '重新开始', '💔 连续中断，需要重新开始'],
  ] as const)('streak %i with %j', (s, record, title, main, sub, status, button, line) => {
    const dialog = challengeDialog(streak(s), targetResults(goals, record))
    expect([dialog.title, dialog.mainText, dialog.subText, dialog.status, dialog.buttonText, dialog.statusLine]).toEqual([
      title, main, sub, status, button, line,
    ])
  })

  it('a failed run lists its failed goals with units', () => {
    const dialog = challengeDialog(streak(0), targetResults(goals, lost))
    expect(dialog.progressText).toBe('本次训练目标未达成')
    expect(dialog.failedGoals).toEqual([
      { title: '绝对收益', target: '5%', actual: '4.20%' },
      { title: '盈亏比', target: '2:1', actual: '1.50:1' },
    ])
  })

  it('a run without goals counts as all achieved', () => {
    const dialog = challengeDialog(streak(2), targetResults([], lost))
    expect([dialog.allAchieved, dialog.progressText, dialog.fill]).toEqual([true, '本次训练目标全部达成', 2 / 3])
  })

  it("the service's verdict outranks the page's", () => {
    const report = streakFromProgress({ current_streak: 0, target_streak: 3, target_achieved: false })
    const dialog = challengeDialog(report, targetResults(goals, won))
    expect([dialog.allAchieved, dialog.status]).toEqual([false, 'failed'])
  })

  it('reads missing streak values as 0', () => {
    expect(streakFromProgress({ current_streak: 2 })).toEqual({
      currentStreak: 2, targetStreak: 0, completed: false, dailyCount: 0, dailyLimit: 0, remainingToday: 0,
    })
  })
})

describe('activity calls', () => {
  const outcome = {
    openid: 'o1', activityId: 'winning-streak', activityType: 'winning_streak', sessionId: '1750000000-ab12c',
    results: targetResults(goals, won), figures: { totalReturnRate: 6, winRate: '100.00', maxDrawdown: '1.00', profitLossRatio: '全胜' },
  }

  it('sends the run and reads the streak', async () => {
    const { calls } = fakeService(() => ({ body: { code: 0, data: { current_streak: 2, target_streak: 3, is_completed: false } } }))
    expect(await sendActivityOutcome(outcome)).toEqual({
      kind: 'progress',
      streak: { currentStreak: 2, targetStreak: 3, completed: false, dailyCount: 0, dailyLimit: 0, remainingToday: 0 },
    })
    expect(calls[0].path).toBe('activity/activity/update_progress_v2.php')
    expect(calls[0].body).toMatchObject({
      openid: 'o1', activity_id: 'winning-streak', activity_type: 'winning_streak', session_id: '1750000000-ab12c',
      target_achieved: true, total_return_rate: 6, win_rate: '100.00', max_drawdown: '1.00', profit_loss_ratio: '全胜',
    })
    expect((calls[0].body!.target_results as unknown[])[1]).toEqual({
      name: 'profitLossRatio', title: '盈亏比', targetValue: '2', actualValue: '全胜', achieved: true,
    })
  })

  it.each([
    ['the daily limit', { body: { code: 403, data: { current_count: 5, daily_limit: 5 } } },
      { kind: 'limit', streak: { currentStreak: 0, targetStreak: 3, completed: false, dailyCount: 5, dailyLimit: 5, remainingToday: 0 } }],
    ['another code', { body: { code: 1 } }, null],
  ] as const)('%s', async (_, answer, expected) => {
    fakeService(() => answer as Answer)
    expect(await sendActivityOutcome(outcome)).toEqual(expected)
  })

  it('a path the service does not have rejects, for the page to log', async () => {
    fakeService(() => ({ status: 404, body: 'not found' }))
    await expect(sendActivityOutcome(outcome)).rejects.toThrow('请求失败: 404')
  })

  it.each([
    [{ code: 0, data: { reward_points: 20 } }, { ok: true, points: 20 }],
    [{ code: 0 }, { ok: true, points: 10 }],
    [{ code: 2, message: '奖励已领取' }, { ok: false, message: '奖励已领取' }],
    [{ code: 2 }, { ok: false, message: '领取失败' }],
  ])('claiming with %j gives %j', async (body, expected) => {
    const { calls } = fakeService(() => ({ body }))
    expect(await claimReward('o1', 'winning-streak')).toEqual(expected)
    expect(calls[0].body).toEqual({ openid: 'o1', activity_type: 'winning-streak' })
  })
})
