import { describe, expect, it } from 'vitest'
import { dailyView, tradingGrades } from '../../common/camp/daily-report'
import { finalView, indicatorComment } from '../../common/camp/final-report'
import { readReportQuery, reportBody, reportData, reportTime } from '../../common/camp/report-query'

describe('report query', () => {
  it.each([
    [{}, 'me', { userid: 'me', sessionId: '', type: 'daily', dayNumber: 1 }],
    [{ reportType: 'final', type: 'daily', sessionId: 's', userid: 'u' }, 'me', { userid: 'u', sessionId: 's', type: 'final', dayNumber: 1 }],
    [{ type: 'baseline', dayNumber: '4' }, '', { userid: '', sessionId: '', type: 'baseline', dayNumber: 4 }],
  ])('%j', (query, stored, expected) => {
    expect(readReportQuery(query, stored)).toEqual(expected)
  })

  it('sends no session for a baseline or when none is known', () => {
    expect(reportBody({ userid: 'u', sessionId: 's', type: 'daily', dayNumber: 2 })).toEqual({ userid: 'u', type: 'daily', sessionId: 's', day: 2 })
    expect(reportBody({ userid: 'u', sessionId: 's', type: 'baseline', dayNumber: 1 })).not.toHaveProperty('sessionId')
    expect(reportBody({ userid: 'u', sessionId: '', type: 'final', dayNumber: 1 })).not.toHaveProperty('sessionId')
    expect(reportData({ report: { a: 1 } })).toEqual({ a: 1 })
    expect(reportData({ a: 2 })).toEqual({ a: 2 })
    expect(reportTime(new Date(2024, 0, 5, 7, 3))).toBe('2024-01-05 07:03')
  })
})

const names = (list: { name: string }[]) => list.map((p) => p.name)

describe('daily report', () => {
  it('a recognition report with a returnRate is laid out as a trading report', () => {
    const view = dailyView({ reportInfo: { trainingMode: 'recognition' }, dailyTraining: { returnRate: 3, winRate: 45, maxDrawdown: 16 } })
    expect(view.layout).toBe('trading')
    expect(view.suggestions).toEqual([
      { icon: '⚠️', text: '交易胜率45%，需要提升' },
      { icon: '⚠️', text: '最大回撤16%，需加强风险控制' },
    ])
  })

  it('five strong patterns list three followed by 等等, weak ones with their figures', () => {
    const stats = ['早晨之星', '黄昏之星', '锤头线', '吊颈线', '阳包阴', '十字星'].map((name, i) => ({ name, accuracy: i < 5 ? 100 : 0, correct: i < 5 ? 2 : 0, total: 2 }))
    const view = dailyView({
      dailyTraining: { mode: 'recognition', accuracy: 83.33, trainingCount: 11, patternStats: stats },
      skillUpdates: { strongPatterns: names(stats.slice(0, 5)), weakPatterns: ['十字星'] },
      recommendations: ['多练习'],
    })
    expect(view.modeText).toBe('形态识别训练')
    expect(view.patternDiversity).toBe(6)
    expect(view.weakPatterns).toEqual([{ name: '十字星', accuracy: 0, correct: 0, total: 2 }])
    expect(view.suggestions.map((s) => `${s.icon}${s.text}`)).toEqual([
      '✅已掌握形态：早晨之星、黄昏之星、锤头线等等',
      '🎉准确率83.33%，表现优秀',
      '❌需加强形态：十字星',
      '💡多练习',
    ])
  })

  it('a prediction report reads the direction accuracy first; missing figures fall back', () => {
    const view = dailyView({ reportInfo: { trainingMode: 'prediction' }, dailyTraining: { accuracy: 10, directionAccuracy: 64 } })
    expect(view.accuracy).toBe(64)
    expect(view.suggestions).toEqual([{ icon: '👍', text: '准确率64%，表现良好' }])
    expect(dailyView({})).toMatchObject({ mode: 'recognition', focus: '基础能力', improvement: '请先完成训练', modeText: '形态识别训练' })
  })

  it('a comprehensive report names its weak patterns and scores out of 110', () => {
    const view = dailyView({ reportInfo: { trainingMode: 'comprehensive' }, dailyTraining: { totalScore: 72 }, skillUpdates: { weakPatterns: ['a', 'b', 'c', 'd'] } })
    expect(view.comprehensive).toMatchObject({ totalScore: 72, maxScore: 110 })
    expect(view.suggestions).toEqual([{ icon: '⚠️', text: '需加强形态：a、b、c' }])
  })

  it('grades the trading figures', () => {
    const t = { returnRate: 5, winRate: 50, tradeCount: 0, winCount: 0, maxDrawdown: 15.01, profitFactor: 0, avgPositionRatio: 75 }
    expect(tradingGrades(t).map((g) => g.value)).toEqual(['优秀', '待提升', '合格', '一般'])
  })
})

describe('final report', () => {
  it.each([
    ['positionRatio', 10, 85, '平均仓位85%偏重，建议采用分批建仓策略，降低单一交易风险'],
    ['positionRatio', 10, 50, '平均仓位提升10%，操作更加积极'],
    ['positionRatio', -1, 20, '平均仓位20%偏轻，资金利用率不足，建议在确认信号后适当提高仓位'],
    ['maxDrawdown', -2, 0, '最大回撤小幅降低，风险控制有所改善'],
    ['maxDrawdown', -2.5, 0, '最大回撤降低2.5%，风险控制能力提升'],
    ['avgReturn', 3, 0, '绝对收益提高3%，盈利能力显著改善'],
    ['avgReturn', -1.5, 0, '绝对收益小幅下降1.5%'],
    ['winRate', 0, 0, '交易胜率保持稳定'],
    ['winRate', -6, 0, '交易胜率下降6个百分点，需优化交易策略'],
    ['profitLossRatio', 0.6, 0, '盈亏比提升0.6，交易质量明显改善'],
    ['profitLossRatio', -0.2, 0, '盈亏比小幅下降'],
    ['other', 5, 0, ''],
  ])('%s changed by %s (after %s): %s', (key, change, after, comment) => {
    expect(indicatorComment(key, change, after)).toBe(comment)
  })

  it('reads the figures, skills and comparison and picks the texts from the skill values', () => {
    const view = finalView({
      finalStats: { overallScore: 66.5, levelText: '金牌学员', totalDays: 7 },
      skillRadar: { recognition: 85, prediction: 65, trading: 45, risk_management: 55 },
      learningCurve: [{ day: 1, score: 80, maxScore: 110 }, { day: 2, score: 0, maxScore: 0 }],
      indicatorComparison: {
        indicators: [{ key: 'winRate', name: '交易胜率', before: 40, after: 55, change: 15, changeText: '+15', changeDirection: 'up', unit: '%' }],
        summary: { improvedCount: 1 },
      },
      finalAchievements: ['完成7天训练'],
    })
    expect(view.skills.map((s) => s.verdict)).toEqual(['优秀 - 形态识别能力突出', '良好 - 预测能力稳定', '待提升 - 需优化买卖时机', '良好 - 风险控制稳定'])
    expect(view.strengths).toEqual(['形态识别能力强'])
    expect(view.weaknesses).toEqual(['交易决策能力'])
    expect(view.plans.map((p) => p.title)).toEqual(['趋势预测提升方案', '交易决策提升方案', '风险控制提升方案'])
    expect(view.curve).toEqual([
      { label: 'Day1', width: (80 / 110) * 100, text: '80分/110分' },
      { label: 'Day2', width: 0, text: '0分/0分' },
    ])
    expect(view.indicators[0]).toMatchObject({ icon: '🎯', before: '40%', after: '55%', arrow: '↑', change: '+15', comment: '交易胜率提升15个百分点，决策能力明显增强' })
    expect(view.counts).toEqual({ improved: 1, declined: 0, unchanged: 0 })
    expect(finalView({})).toMatchObject({ overallScore: 0, levelText: '初级学员', indicators: [], achievements: [] })
  })
})
