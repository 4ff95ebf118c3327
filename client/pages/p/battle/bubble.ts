// The battle page's chat bubble: shown 2.2 s, then faded and cleared; a new one replaces it.
import { BUBBLE_FADE_MS, BUBBLE_MS } from '../../../common/battle/chat'

export interface BubbleHost {
  bubble: string
  bubbleFading: boolean
}

export function createBubble(host: BubbleHost): { show(text: string): void; clear(): void } {
  let timer: ReturnType<typeof setTimeout> | null = null
  const clear = () => {
    if (timer) clearTimeout(timer)
    timer = null
  }
  return {
    show(text) {
      if (!text) return
      clear()
      host.bubble = text
      host.bubbleFading = false
      timer = setTimeout(() => {
        host.bubbleFading = true
        timer = setTimeout(() => {
          host.bubble = ''
          host.bubbleFading = false
          timer = null
        }, BUBBLE_FADE_MS)
      }, BUBBLE_MS)
    },
    clear,
  }
}
