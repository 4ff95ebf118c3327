import { describe, expect, it } from 'vitest'
import { adjustPlansByUserLevel, generateTrainingPlans, getPersonalizedTips } from '../../common/camp/plans'
import { getPatternExplanation } from '../../common/camp/pattern-explanations'
import { ALL_PATTERNS, getPatternChineseName, PATTERNS } from '../../common/camp/patterns'

const sum = (counts: Record<string, number | undefined>) => Object.values(counts).reduce((a: number, b) => a + (b ?? 0), 0)

describe('the seven plans', () => {
  const plans = generateTrainingPlans()

  it('has 11 exercises a day in every distribution and mix', () => {
    expect(plans.map((p) => p.mode)).toEqual(['recognition', 'recognition', 'prediction', 'trading', 'trading', 'comprehensive', 'comprehensive'])
    for (const p of plans) {
      expect(p.segmentCount).toBe(11)
      expect(p.passingScore).toBe(70)
      const counts = p.patternDistribution ?? Object.fromEntries(Object.entries(p.mixConfig ?? {}).map(([k, v]) => [k, v.count]))
      if (p.day !== 3) expect(sum(counts), `day ${p.day}`).toBe(11)
    }
  })

  it('draws each distribution from the day\'s own patterns', () => {
    for (const p of plans.filter((p) => p.patternDistribution)) expect(Object.keys(p.patternDistribution!).sort()).toEqual([...p.patterns].sort())
    expect(plans[5].mixConfig).toMatchObject({ recognition: { count: 4 }, prediction: { count: 3 }, trading: { count: 4 } })
    expect(plans[6].mixConfig!.trading.patterns).toEqual(ALL_PATTERNS)
  })

  it('carries the extras of their days', () => {
    expect(plans[2].predictionWindow).toBe(5)
    expect(plans.filter((p) => p.tradeDays === 25).map((p) => p.day)).toEqual([4, 5])
    expect(plans[6].evaluationMetrics).toMatchObject({ recognition: { target: 70, weight: 18 }, trading: { target: 5, weight: 64 } })
    expect(plans[3].scoringRule).toEqual({ scorePerProfit: 2, maxScorePerTrade: 10, maxScore: 110 })
  })
})

describe('level adjustment', () => {
  const adjusted = (level: string) => adjustPlansByUserLevel(generateTrainingPlans(), level)

  it.each([
    ['beginner', 63, 4.5, ['easy', 'easy', 'easy', 'easy', 'easy', 'medium', 'hard']],
    ['intermediate', 70, 5, ['easy', 'easy', 'medium', 'medium', 'medium', 'hard', 'expert']],
    ['advanced', 77, 5.5, ['medium', 'medium', 'medium', 'medium', 'medium', 'hard', 'expert']],
    ['expert', 84, 6, ['medium', 'medium', 'hard', 'hard', 'hard', 'expert', 'expert']],
    ['unknown', 70, 5, ['easy', 'easy', 'medium', 'medium', 'medium', 'hard', 'expert']],
  ])('%s: targets %d / %d and the difficulty row', (level, percent, ret, difficulties) => {
    const plans = adjusted(level)
    expect(plans.map((p) => p.difficulty)).toEqual(difficulties)
    expect(plans.map((p) => p.passingScore)).toEqual(Array(7).fill(percent))
    expect(plans[0].evaluationMetrics.accuracy).toEqual({ target: percent, weight: 100 })
    expect(plans[2].evaluationMetrics.directionAccuracy).toEqual({ target: percent, weight: 100 })
    expect(plans[4].evaluationMetrics.returnRate).toEqual({ target: ret, weight: 100 })
    expect(plans[6].evaluationMetrics).toMatchObject({ prediction: { target: percent, weight: 18 }, trading: { target: ret, weight: 64 } })
    expect(plans[0].personalized_tips).toEqual(getPersonalizedTips(level))
  })

  it('uses the intermediate tips for an unknown level', () => {
    expect(getPersonalizedTips('x')).toEqual(getPersonalizedTips('intermediate'))
    expect(getPersonalizedTips('beginner')[3]).toBe('不要急于交易，先学会识别')
  })
})

describe('pattern vocabulary', () => {
  it('names and explains every key and passes unknown keys through', () => {
    expect(PATTERNS.map((p) => p.key).sort()).toEqual([...ALL_PATTERNS].sort())
    for (const p of PATTERNS) expect(getPatternExplanation(p.key)?.operation).toMatch(/^操作策略：/)
    expect(getPatternChineseName('doji')).toBe('十字星')
    expect(getPatternChineseName('piercing_line')).toBe('piercing_line')
    expect(getPatternExplanation('toString')).toBeUndefined()
  })
})
