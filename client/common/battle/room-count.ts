// The race-hall hint of the battle entry page, from the room list's answer.

export const RACE_HINT_DEFAULT = '实时对战 · 赢取积分'

const count = (value: unknown): number => (typeof value === 'number' && Number.isInteger(value) ? value : 0)

export function raceHint(answer: unknown): string | null {
  if (!answer || typeof answer !== 'object' || (answer as { code?: unknown }).code !== 0) return null
  const data = ((answer as { data?: unknown }).data ?? {}) as { counts?: { open?: unknown }; total?: unknown }
  const open = data.counts && data.counts.open !== undefined ? count(data.counts.open) : count(data.total)
  return open > 0 ? `当前 ${open} 个房间可加入 · 实时对战` : '暂无房间，可自己创建一间'
}
