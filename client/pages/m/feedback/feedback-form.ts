// The feedback form's rules: three types, a text of at most 1200 characters, at most 3 pictures.
export const FEEDBACK_TYPES = ['产品建议', '程序错误', '其他'] as const
export const FEEDBACK_LIMIT = 1200
export const MAX_IMAGES = 3

export const TOO_LONG_TOAST = '已超出最大输入长度1200字'
export const TOO_MANY_IMAGES_TOAST = '最多只能添加3张图片'

/** The text cut to the limit, and whether anything was cut. */
export function cutFeedback(text: string): { text: string; cut: boolean } {
  return text.length > FEEDBACK_LIMIT ? { text: text.slice(0, FEEDBACK_LIMIT), cut: true } : { text, cut: false }
}

/** How many more pictures may be added. */
export function imagesLeft(count: number): number {
  return Math.max(0, MAX_IMAGES - count)
}
