// Chat phrases and gifts of a battle, and the texts their bubbles and dialogs show.

export interface Gift {
  type: string
  icon: string
  name: string
  points: number
}

export const GIFTS: readonly Gift[] = [
  { type: 'rose', icon: '🌹', name: '玫瑰', points: 10 },
  { type: 'coffee', icon: '☕', name: '咖啡', points: 50 },
  { type: 'rocket', icon: '🚀', name: '火箭', points: 200 },
]

export const PHRASES = ['加油！', '太强了', '稳了', '冲！', '谢谢！', '感谢礼物！'] as const

export const BUBBLE_MS = 2200
export const BUBBLE_FADE_MS = 400

export const giftLabel = (gift: Gift): string => `${gift.icon} ${gift.name} · ${gift.points}分`

export function giftConfirmText(gift: Gift, fromHint: unknown): string {
  const hint = typeof fromHint === 'string' ? fromHint : ''
  return `将扣除 ${gift.points} 积分送给对手${hint}，可在【积分】→积分明细中查看赠送记录。是否继续？`
}

export const ownChatText = (phrase: string): string => `我：${phrase}`
export const ownGiftText = (gift: Gift): string => `我送出了${gift.name}${gift.points}分`

// A received gift: sender (or "好友") 送来 icon name, and the points when given.
export function receivedGiftText(frame: Record<string, unknown>): string {
  const text = (value: unknown, fallback: string) => (typeof value === 'string' && value !== '' ? value : fallback)
  const points = frame.points === undefined || frame.points === null || frame.points === '' ? '' : `（+${String(frame.points)}积分）`
  return `${text(frame.senderNick, '好友')} 送来 ${text(frame.icon, '🎁')}${text(frame.name, '礼物')}${points}`
}
