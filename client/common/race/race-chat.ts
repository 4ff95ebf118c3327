// The race page's quick phrases and the bubbles of what others send.
import { receivedGiftText } from '../battle/chat'

export const RACE_PHRASES = ['冲呀！', '加油！', '稳住～', '跟上节奏', '房主先开局吧，不等了！', '梭哈！', '手慢了', '这波稳了', '看我操作', '太强了', '又被套了', '逆袭！', '翻盘了', '谢谢！', '再来一局'] as const

const nick = (frame: Record<string, unknown>): string => (typeof frame.senderNick === 'string' && frame.senderNick !== '' ? frame.senderNick : '对手')

/** The bubble of a frame from another player; "" for frames that show nothing. */
export function raceBubbleText(frame: Record<string, unknown>): string {
  if (frame.type === 'danmaku') return typeof frame.text === 'string' && frame.text !== '' ? `${nick(frame)}：${frame.text}` : ''
  if (frame.type === 'gift') return receivedGiftText({ ...frame, senderNick: nick(frame) })
  return ''
}

export interface RacePlayer {
  openid: string
  nickname: string
  avatar_url: string
  tag: '我' | 'AI' | '选手'
}

/** The player cards of "raceStart": own nickname for the own entry, "选手" for nameless others. */
export function readPlayers(value: unknown, me: { openid: string; nickname: string }, defaultAvatar: string): RacePlayer[] {
  if (!Array.isArray(value)) return []
  return value
    .filter((p): p is Record<string, unknown> => !!p && typeof p === 'object')
    .map((p) => {
      const openid = typeof p.openid === 'string' ? p.openid : ''
      const own = openid !== '' && openid === me.openid
      const name = typeof p.nickname === 'string' && p.nickname !== '' ? p.nickname : '选手'
      return {
        openid,
        nickname: own ? me.nickname || name : name,
        avatar_url: typeof p.avatar_url === 'string' && p.avatar_url !== '' ? p.avatar_url : defaultAvatar,
        tag: own ? '我' : p.isBot ? 'AI' : '选手',
      }
    })
}
