// The activity zone's list as the service sends it, the built-in fallback, and the made-up
// participation strip.

export interface Activity {
  id: string
  name: string
  icon: string
  description: string
  status: 'active' | 'inactive'
  statusText: string
  reward: { points: number; description: string }
}

const DEFAULT_ICON = '🏆'
const DEFAULT_REWARD_POINTS = 10

function rewardOf(points: number): Activity['reward'] {
  return { points, description: `完成奖励：${points}积分` }
}

export const FALLBACK_ACTIVITY: Activity = {
  id: 'winning-streak',
  name: '连胜挑战',
  icon: DEFAULT_ICON,
  description: '连续3次随机训练达标，每次训练目标都达成，即可获得10积分奖励！',
  status: 'active',
  statusText: '进行中',
  reward: { points: DEFAULT_REWARD_POINTS, description: '完成奖励：10积分' },
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : ''
}

function rewardPoints(config: unknown): number {
  const points = config && typeof config === 'object' ? (config as Record<string, unknown>).reward_points : undefined
  const n = Number(points)
  return points !== undefined && points !== null && points !== '' && Number.isFinite(n) ? n : DEFAULT_REWARD_POINTS
}

export function activityFrom(entry: unknown): Activity {
  const e = (entry && typeof entry === 'object' ? entry : {}) as Record<string, unknown>
  const enabled = e.is_enabled === true || e.is_enabled === 1 || e.is_enabled === '1'
  return {
    id: text(e.activity_type),
    name: text(e.activity_name),
    icon: text(e.activity_icon) || DEFAULT_ICON,
    description: text(e.activity_desc),
    status: enabled ? 'active' : 'inactive',
    statusText: enabled ? '进行中' : '未开始',
    reward: rewardOf(rewardPoints(e.reward_config)),
  }
}

export function activitiesFrom(data: unknown): Activity[] {
  return Array.isArray(data) ? data.map(activityFrom) : []
}

export interface ParticipationLine {
  name: string
  activity: string
  points: number
}

const NAMES = [
  '微信用户', '对就是错', '小红', '股市猎手', '小张', '微信用户', '小陈', '因果线',
  '小赵', '孙大白', '馨馨', '小吴', '罗密欧', '老冯', 'Summy', '小韩',
] as const

export const PARTICIPATION_LINES = 10

export function participationLines(random: () => number = Math.random): ParticipationLine[] {
  return Array.from({ length: PARTICIPATION_LINES }, () => ({
    name: NAMES[Math.floor(random() * NAMES.length)],
    activity: '连胜挑战活动',
    points: random() > 0.6 ? 20 : 10,
  }))
}
