import { describe, expect, it } from 'vitest'
import {
  buildGoalList,
  GOAL_CHOICES,
  initialSelections,
  INVALID_CUSTOM,
  sanitizeCustomInput,
  type GoalSelection,
} from '../../common/goal-options'
import { compareGoal, getActualValue, goalItemActual } from '../../common/goals'
import type { GoalName } from '../../common/record-types'

const goal = (name: GoalName, value: string) => ({ name, value })

describe('compareGoal', () => {
  it.each([
    ['maxDrawdown', '5', { maxDrawdown: '5.00' }, true],
    ['maxDrawdown', '5', { maxDrawdown: '5.01' }, false],
    ['maxDrawdown', '5', { maxDrawdown: '4.99' }, true],
    ['totalReturnRate', '5', { totalReturnRate: 5 }, true],
    ['totalReturnRate', '5', { totalReturnRate: 4.99 }, false],
    ['totalReturnRate', '5', { totalReturnRate: -12.5 }, false],
    ['winRate', '60', { winRate: '60.00' }, true],
    ['winRate', '60', { winRate: 0 }, false],
    ['profitLossRatio', '2', { profitLossRatio: '2.00' }, true],
    ['profitLossRatio', '2', { profitLossRatio: '1.99' }, false],
    ['profitLossRatio', '999', { profitLossRatio: '全胜' }, true],
    ['profitLossRatio', '2', { profitLossRatio: 0 }, false],
    // A missing figure counts as 0: no drawdown meets any drawdown goal.
    ['maxDrawdown', '2', {}, true],
    ['winRate', '60', { winRate: 'abc' }, false],
    // An unreadable target counts as 0.
    ['totalReturnRate', 'x', { totalReturnRate: 0 }, true],
  ] as const)('%s target %s with %j → %s', (name, value, record, achieved) => {
    expect(compareGoal(goal(name, value), record)).toBe(achieved)
  })

  it('is never achieved without a record', () => {
    expect(compareGoal(goal('maxDrawdown', '5'), null)).toBe(false)
  })

  it('"全胜" achieves only the profit-loss goal', () => {
    expect(compareGoal(goal('winRate', '60'), { winRate: '全胜' })).toBe(false)
  })
})

describe('getActualValue and the goal item text', () => {
  it.each([
    ['profitLossRatio', { profitLossRatio: '全胜' }, '全胜', '全胜'],
    ['profitLossRatio', { profitLossRatio: '2.5' }, '2.50', '2.50'],
    ['profitLossRatio', { profitLossRatio: 0 }, '0.00', '0.00'],
    // Rates keep the two decimals the record and the summary's figures show (0.96, not 1.0).
    ['winRate', { winRate: 0 }, '0.00', '0.00%'],
    ['winRate', { winRate: '66.67' }, '66.67', '66.67%'],
    ['totalReturnRate', { totalReturnRate: 5.1 }, '5.10', '5.10%'],
    ['totalReturnRate', { totalReturnRate: -3.255 }, '-3.26', '-3.26%'],
    ['maxDrawdown', { maxDrawdown: '0.96' }, '0.96', '0.96%'],
    ['maxDrawdown', { maxDrawdown: 'n/a' }, '0.00', '0.00%'],
    ['maxDrawdown', null, '0.00', '0.00%'],
  ] as const)('%s of %j → %s, shown %s', (name, record, actual, shown) => {
    expect(getActualValue(name, record)).toBe(actual)
    expect(goalItemActual(name, record)).toBe(shown)
  })
})

describe('goal modal confirmation', () => {
  const withCustom = (goalIndex: number, customText: string): GoalSelection[] => {
    const selections = initialSelections()
    const option = GOAL_CHOICES[goalIndex].options.findIndex((o) => o.label === '自定义')
    selections[goalIndex] = { index: option, customText }
    return selections
  }

  it('starts from 5%, 5%, 60% and 2:1, in the fixed goal order', () => {
    expect(buildGoalList(initialSelections())).toEqual({
      ok: true,
      goals: [
        { title: '绝对收益', name: 'totalReturnRate', value: '5' },
        { title: '最大回撤', name: 'maxDrawdown', value: '5' },
        { title: '交易胜率', name: 'winRate', value: '60' },
        { title: '盈亏比', name: 'profitLossRatio', value: '2' },
      ],
    })
  })

  it.each([
    [0, '', false],
    [0, '0', false],
    [0, '000', false],
    [1, '1', true],
    [3, '999', true],
  ])('goal %i with custom text %j is accepted: %s', (goalIndex, text, accepted) => {
    const result = buildGoalList(withCustom(goalIndex, text))
    expect(result.ok).toBe(accepted)
    if (result.ok) expect(result.goals[goalIndex].value).toBe(text)
    else expect(result.message).toBe(INVALID_CUSTOM)
  })

  it('the win-rate goal has no custom option', () => {
    expect(GOAL_CHOICES[2].options.map((o) => o.label)).toEqual(['60%', '70%', '80%', '100%'])
  })

  it.each([
    ['12a3', '123'],
    ['1234', '123'],
    ['-5', '5'],
    ['4.5', '45'],
    ['', ''],
  ])('typed %j keeps %j', (typed, kept) => {
    expect(sanitizeCustomInput(typed)).toBe(kept)
  })
})
