import { describe, expect, it } from 'vitest'
import { adjustPlansByUserLevel, generateTrainingPlans } from '../../common/camp/plans'
import {
  benefitLines,
  comparisonRows,
  finalReportRefusal,
  isInitialised,
  progressRows,
  readCampSession,
  targetRows,
  todayPlanCard,
  trainingModeOf,
} from '../../common/camp/hub-view'
import { dayTrainingLabel, readHistoryCamps } from '../../common/camp/history-view'

const plans = adjustPlansByUserLevel(generateTrainingPlans(), 'intermediate')
const session = (fields: Record<string, unknown> = {}) =>
  readCampSession({ sessionId: 'camp_1', status: 'active', initialAnalysis: { userLevel: 'beginner' }, trainingPlans: plans, ...fields })!

describe('camp session from "camp_status"', () => {
  it.each([[{ status: 'none' }], [{ status: 'expired' }], [null], ['text']])('%j is no session', (data) => {
    expect(readCampSession(data)).toBeNull()
  })

  it('fills the missing fields and the status texts', () => {
    const s = readCampSession({ status: 'active', sessionId: 'a' })!
    expect(s).toMatchObject({ dayProgress: 0, todayStatus: 'pending', completedDays: 0, completionLevel: 'beginner', todayStatusText: '待开始' })
    expect([s.statusTitle, s.statusSubtitle]).toEqual(['🔥 特训营进行中', '第1天 / 共7天'])
    expect(readCampSession({ status: 'completed' })!.statusTitle).toBe('✅ 特训营已完成')
  })

  it.each([
    ['level in the baseline and plans', { initialAnalysis: { userLevel: 'expert' } }, true],
    ['level under userAnalysis', { initialAnalysis: { userAnalysis: { userLevel: 'expert' } } }, true],
    ['no plans', { trainingPlans: [] }, false],
    ['empty baseline', { initialAnalysis: {} }, false],
  ])('initialised: %s', (_, fields, expected) => {
    expect(isInitialised(session(fields))).toBe(expected)
  })
})

describe('progress rows', () => {
  it('day 3 in progress: two done, the third running, the rest waiting', () => {
    const rows = progressRows(session({ dayProgress: 3, todayStatus: 'in_progress' }))
    expect(rows.map((r) => `${r.day}${r.statusIcon}${r.statusText}`)).toEqual([
      '1✅已完成',
      '2✅已完成',
      '3🔥进行中',
      '4⏳待开始',
      '5⏳待开始',
      '6⏳待开始',
      '7⏳待开始',
    ])
    expect(rows[0].title).toBe('形态识别入门 - 反转形态')
  })
})

describe("today's plan card", () => {
  it('takes the plan of the day with its targets', () => {
    const card = todayPlanCard(session({ dayProgress: 1, todayStatus: 'completed' }))
    expect(card).toMatchObject({ day: 1, modeCode: 'recognition', difficulty: 'easy', segmentCount: 11, buttonText: '重新训练' })
    expect(targetRows(card)).toEqual([
      { label: '准确率目标', value: '70%' },
      { label: '训练题数', value: '11题' },
    ])
  })

  it('a comprehensive day shows its three targets and the passing score', () => {
    const card = todayPlanCard(session({ dayProgress: 6 }))
    expect(targetRows(card).map((r) => `${r.label} ${r.value}`)).toEqual(['识别目标 70%', '预测目标 70%', '交易目标 5%', '通过分数 70分', '训练题数 11题'])
  })

  it('uses the fallback plans without plans, the first beyond day 2', () => {
    expect(todayPlanCard(session({ trainingPlans: [], dayProgress: 2 })).title).toBe('第2天训练计划')
    const card = todayPlanCard(session({ trainingPlans: [], dayProgress: 5 }))
    expect(card).toMatchObject({ day: 5, title: '第1天训练计划', passingScore: 70, buttonText: '开始训练' })
  })

  it('gives generic benefits when the plan has none', () => {
    expect(benefitLines({ benefits: [], patterns: [], segmentCount: 0 })).toEqual(['掌握6种经典K线形态', '提升形态识别与交易决策能力', '累计11道实战训练题'])
  })

  it.each([['trading', 'trading'], ['unknown', 'recognition'], ['', 'recognition']])('training mode %s → %s', (mode, expected) => {
    expect(trainingModeOf(mode)).toBe(expected)
  })
})

describe('comparison rows', () => {
  it('two decimals, "%" but for the ratio, the drawdown arrow reversed', () => {
    const rows = comparisonRows({
      avgReturn: { before: 1, after: 3.456, improvement: 2.456 },
      avgMaxDrawdown: { before: 10, after: 8.8, improvement: -1.2 },
      avgProfitLossRatio: { before: 1.5, after: 1, improvement: -0.5 },
      avgPositionRatio: { before: 50, after: 62.5, improvement: 12.5 },
    })!
    expect(rows.map((r) => [r.label, r.before, r.after, r.change, r.arrow])).toEqual([
      ['绝对收益', '1.00%', '3.46%', '2.46%', '↑'],
      ['交易胜率', '0.00%', '0.00%', '0.00%', '↑'],
      ['最大回撤', '10.00%', '8.80%', '-1.20%', '↑'],
      ['盈亏比', '1.50', '1.00', '-0.50', '↓'],
      ['仓位管理', '50%', '62.5%', '12.5%', '↑'],
    ])
    expect(comparisonRows(null)).toBeNull()
  })
})

describe('final report gate', () => {
  it.each([
    ['no camp', null, '请先开始特训营'],
    ['active, 6 days', { completedDays: 6 }, '完成7天训练后查看'],
    ['active, 7 days', { completedDays: 7 }, ''],
    ['completed', { status: 'completed' }, ''],
  ])('%s', (_, fields, refusal) => {
    expect(finalReportRefusal(fields ? session(fields) : null)).toBe(refusal)
  })
})

describe('history camps', () => {
  it('reads the list with defaults and labels the days', () => {
    const camps = readHistoryCamps([{ campName: '第1期特训营', sessionId: 'camp_a', completionRate: '100' }, 'bad'])
    expect(camps).toEqual([
      { index: 1, campName: '第1期特训营', sessionId: 'camp_a', period: '', level: '', levelText: '', startDate: '', completionRate: 100, overallScore: 0 },
    ])
    expect(readHistoryCamps({})).toEqual([])
    expect([1, 2, 3, 4, 5, 6, 7].map(dayTrainingLabel)).toEqual(['识别训练', '识别训练', '预测训练', '预测训练', '交易训练', '综合训练', '综合训练'])
  })
})
