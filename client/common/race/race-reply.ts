// The race calls never fail: every answer, transport failure or not, becomes a reply with a code.

export interface RaceReply {
  code: number
  data: Record<string, unknown>
  msg: string
}

export const BAD_REPLY_TEXT = '响应异常'
export const NETWORK_TEXT = '网络异常，请稍后重试'

const isObject = (value: unknown): value is Record<string, unknown> => !!value && typeof value === 'object' && !Array.isArray(value)

/** A JSON object as it came; anything else (a page of text, a list) is "响应异常". */
export function readRaceReply(body: unknown): RaceReply {
  if (!isObject(body)) return { code: -1, data: {}, msg: BAD_REPLY_TEXT }
  const code = typeof body.code === 'number' ? body.code : -1
  return { code, data: isObject(body.data) ? body.data : {}, msg: typeof body.msg === 'string' ? body.msg : '' }
}

export const networkReply = (): RaceReply => ({ code: -1, data: {}, msg: NETWORK_TEXT })

/** The reply's own text, else the operation's fallback. */
export const replyText = (reply: RaceReply, fallback: string): string => reply.msg || fallback
