// The winning-streak challenge as the summary reports it: per-goal results sent to the service, and
// the progress dialog built from the streak the service answers.
import { compareGoal, getActualValue, goalUnit, type GoalFigures } from './goals'
import { ALL_WIN, type GoalRecord } from './record-types'
import { toNumber } from './numbers'

/** Successful runs in a row that complete the challenge. */
export const STREAK_NEEDED = 3

export interface TargetResult {
  name: string
  title: string
  targetValue: string
  actualValue: string
  achieved: boolean
}

export function targetResults(goals: readonly GoalRecord[], record: GoalFigures): TargetResult[] {
  return goals.map((goal) => ({
    name: goal.name,
    title: goal.title,
    targetValue: goal.value,
    actualValue: getActualValue(goal.name, record),
    achieved: compareGoal(goal, record),
  }))
}

export type ChallengeStatus = 'completed' | 'progress' | 'failed'

export interface FailedGoal {
  title: string
  target: string
  actual: string
}

export interface ChallengeDialog {
  title: string
  mainText: string
  subText: string
  progressText: string
  status: ChallengeStatus
  buttonText: string
  icon: string
  statusLine: string
  currentStreak: number
  targetStreak: number
  allAchieved: boolean
  completed: boolean
  dailyCount: number
  dailyLimit: number
  remainingToday: number
  /** Bar fill, 0 to 1. */
  fill: number
  failedGoals: FailedGoal[]
}

/** What the service reported, with missing counts as 0. */
export interface StreakReport {
  currentStreak: number
  targetStreak: number
  completed: boolean
  dailyCount: number
  dailyLimit: number
  remainingToday: number
  /** The service's own verdict on the run, from the record it holds; it outranks the page's. */
  achieved?: boolean
}

export function streakFromProgress(data: unknown): StreakReport {
  const d = (data && typeof data === 'object' ? data : {}) as Record<string, unknown>
  return {
    currentStreak: toNumber(d.current_streak),
    targetStreak: toNumber(d.target_streak),
    completed: d.is_completed === true,
    dailyCount: toNumber(d.daily_participation_count),
    dailyLimit: toNumber(d.daily_limit),
    remainingToday: toNumber(d.remaining_today),
    achieved: typeof d.target_achieved === 'boolean' ? d.target_achieved : undefined,
  }
}

/** Over the daily limit the run does not count: streak 0 of 3, nothing left today. */
export function streakAtDailyLimit(data: unknown): StreakReport {
  const d = (data && typeof data === 'object' ? data : {}) as Record<string, unknown>
  return {
    currentStreak: 0,
    targetStreak: STREAK_NEEDED,
    completed: false,
    dailyCount: toNumber(d.current_count),
    dailyLimit: toNumber(d.daily_limit),
    remainingToday: 0,
  }
}

function failedGoal(result: TargetResult): FailedGoal {
  const unit = result.actualValue === ALL_WIN ? '' : goalUnit(result.name)
  return { title: result.title, target: `${result.targetValue}${unit}`, actual: `${result.actualValue}${unit}` }
}

export function challengeDialog(report: StreakReport, results: readonly TargetResult[]): ChallengeDialog {
  const s = report.currentStreak
  const allAchieved = report.achieved ?? results.every((r) => r.achieved)
  const left = Math.max(0, STREAK_NEEDED - s)
  const common = {
    progressText: allAchieved ? '本次训练目标全部达成' : '本次训练目标未达成',
    currentStreak: s,
    targetStreak: report.targetStreak,
    allAchieved,
    completed: report.completed,
    dailyCount: report.dailyCount,
    dailyLimit: report.dailyLimit,
    remainingToday: report.remainingToday,
    fill: Math.min(1, Math.max(0, s / STREAK_NEEDED)),
    failedGoals: results.filter((r) => !r.achieved).map(failedGoal),
  }
  if (allAchieved && s >= STREAK_NEEDED) {
    return {
      ...common,
      title: '🏆 挑战成功',
      mainText: `恭喜完成连续${STREAK_NEEDED}次训练挑战！`,
      subText: '您已经达成本轮挑战目标',
      status: 'completed',
      buttonText: '领取奖励',
      icon: '🏆',
      statusLine: '🎉 挑战已完成！',
    }
  }
  if (allAchieved) {
    return {
      ...common,
      title: '✅ 训练成功',
      mainText: `连续成功 ${s}/${STREAK_NEEDED} 次`,
      subText: left > 0 ? `还需连续成功 ${left} 次完成挑战` : '即将完成挑战！',
      status: 'progress',
      buttonText: '返回训练',
      icon: '📈',
      statusLine: `还需连续成功 ${left} 次`,
    }
  }
  return {
    ...common,
    title: '❌ 训练失败',
    mainText: '连续挑战中断',
    subText: `需要重新开始连续${STREAK_NEEDED}次挑战`,
    status: 'failed',
    buttonText: '重新开始',
    icon: '😔',
    statusLine: '💔 连续中断，需要重新开始',
  }
}
