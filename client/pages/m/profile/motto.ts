// The investment motto: at most 31 characters, never empty.
export const MOTTO_LIMIT = 31
export const MOTTO_TOAST = '格言不能超过31个字符'

const characters = (text: string) => Array.from(text)

export function mottoLength(text: string): number {
  return characters(text).length
}

/** The text cut to the limit, and whether anything was cut. */
export function cutMotto(text: string): { text: string; cut: boolean } {
  const chars = characters(text)
  return chars.length > MOTTO_LIMIT ? { text: chars.slice(0, MOTTO_LIMIT).join(''), cut: true } : { text, cut: false }
}

export function mottoAcceptable(text: string): boolean {
  const length = mottoLength(text)
  return length > 0 && length <= MOTTO_LIMIT
}
