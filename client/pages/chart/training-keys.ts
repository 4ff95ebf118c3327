// The keyboard of the chart pages: → steps, Space plays or pauses, B and S open the trade dialogs,
// 1 to 4 pick a position in an open dialog, Esc closes it. A key only acts where its control would.
import type { TradeSide } from './trade-dialog'
import { POSITION_CHOICES } from './trade-dialog'

export type KeyCommand =
  | { type: 'step' }
  | { type: 'play' }
  | { type: 'open'; side: TradeSide }
  | { type: 'pick'; fraction: number }
  | { type: 'close' }

export interface KeyPress {
  key: string
  ctrlKey?: boolean
  metaKey?: boolean
  altKey?: boolean
}

export interface KeyContext {
  // The open trade dialog, if any.
  dialog: TradeSide | null
  // A text field has the focus: keys are the user's typing.
  typing: boolean
  // A dialog of the runtime (modal, action sheet, masked loading) takes the input.
  overlay: boolean
  canBuy: boolean
  canSell: boolean
}

export const STEP_KEY = 'ArrowRight'
export const PLAY_KEY = ' '

export function keyCommand(press: KeyPress, context: KeyContext): KeyCommand | null {
  if (press.ctrlKey || press.metaKey || press.altKey) return null
  if (context.typing || context.overlay) return null
  const key = press.key.length === 1 ? press.key.toLowerCase() : press.key
  if (context.dialog !== null) {
    if (key === 'Escape') return { type: 'close' }
    const choice = POSITION_CHOICES.find((c) => c.key === key)
    return choice === undefined ? null : { type: 'pick', fraction: choice.fraction }
  }
  if (key === STEP_KEY) return { type: 'step' }
  if (key === PLAY_KEY) return { type: 'play' }
  if (key === 'b') return context.canBuy ? { type: 'open', side: 'buy' } : null
  if (key === 's') return context.canSell ? { type: 'open', side: 'sell' } : null
  return null
}

// Where typed keys belong to the field, not to the page.
export function isTextField(element: Element | null): boolean {
  if (element === null) return false
  if ((element as HTMLElement).isContentEditable) return true
  const tag = element.tagName
  if (tag === 'TEXTAREA' || tag === 'SELECT') return true
  if (tag !== 'INPUT') return false
  const type = (element as HTMLInputElement).type
  return !['button', 'checkbox', 'radio', 'submit', 'reset', 'range', 'color', 'file', 'image'].includes(type)
}
