import { describe, expect, it } from 'vitest'
import { activitiesFrom, FALLBACK_ACTIVITY, participationLines, PARTICIPATION_LINES } from '../../pages/act/activity-list'
import { isCompleted, progressFrom, progressPercent, startTraining } from '../../pages/act/activity-progress'
import { articleUrl, sectionUrl, strategyFrom } from '../../pages/s/strategy/strategy-data'

describe('activity list', () => {
  it('maps the service entries with their defaults', () => {
    const [enabled, disabled] = activitiesFrom([
      { activity_type: 'winning_streak', activity_name: '连胜挑战', activity_icon: '🔥', activity_desc: 'd', is_enabled: true, reward_config: { reward_points: 20 } },
      { activity_type: 'other', activity_name: '其他', is_enabled: false },
    ])
    expect(enabled).toMatchObject({ id: 'winning_streak', icon: '🔥', status: 'active', statusText: '进行中', reward: { points: 20, description: '完成奖励：20积分' } })
    expect(disabled).toMatchObject({ icon: '🏆', status: 'inactive', statusText: '未开始', reward: { points: 10, description: '完成奖励：10积分' } })
    expect(activitiesFrom(undefined)).toEqual([])
    expect(FALLBACK_ACTIVITY).toMatchObject({ id: 'winning-streak', name: '连胜挑战', reward: { description: '完成奖励：10积分' } })
  })

  it('makes ten participation lines, 20 points above 0.6', () => {
    const draws = [0, 0.61, 0.99, 0.6]
    let i = 0
    const lines = participationLines(() => draws[i++ % draws.length])
    expect(lines).toHaveLength(PARTICIPATION_LINES)
    expect(lines[0]).toEqual({ name: '微信用户', activity: '连胜挑战活动', points: 20 })
    expect(lines[1]).toEqual({ name: '小韩', activity: '连胜挑战活动', points: 10 })
  })
})

describe('activity progress', () => {
  it.each([
    [{ current_streak: 2, target_streak: 3 }, 67, false],
    [{ current_streak: 4, target_streak: 3 }, 100, true],
    [{}, 0, false],
  ])('%j shows %i %%', (data, percent, completed) => {
    const progress = progressFrom(data)
    expect(progressPercent(progress)).toBe(percent)
    expect(isCompleted(progress)).toBe(completed)
  })

  it('starts training only while the round is open', () => {
    const open = progressFrom({ current_streak: 1 })
    const done = progressFrom({ current_streak: 3 })
    expect(startTraining(done, true, 'winning-streak')).toEqual({ toast: '活动已完成' })
    expect(startTraining(done, false, 'winning-streak')).toEqual({ toast: '请先领取奖励' })
    expect(startTraining(open, false, 'winning-streak')).toEqual({
      url: '/pages/train/random/random?fromActivity=true&activityId=winning-streak&activityType=winning_streak',
    })
  })
})

describe('strategy data', () => {
  it('keeps the four lists, empty when missing, points as text', () => {
    const data = strategyFrom({ guide: [{ id: 7, icon: '📘', title: 't', views: 12, points: ['a', 3, null] }], videos: 'x' })
    expect(data.guide).toEqual([{ id: '7', icon: '📘', title: 't', views: '12', points: ['a', '3'] }])
    expect([data.skills, data.cases, data.videos]).toEqual([[], [], []])
  })

  it('builds the article site addresses', () => {
    expect(articleUrl('7')).toMatch(/\/index\/article\/detail\/id\/7\.html$/)
    expect(sectionUrl('video')).toMatch(/\/index\/index\/video\.html$/)
  })
})
