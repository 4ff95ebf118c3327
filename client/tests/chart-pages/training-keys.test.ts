import { describe, expect, it } from 'vitest'
import { isTextField, keyCommand, type KeyContext } from '../../pages/chart/training-keys'

const idle: KeyContext = { dialog: null, typing: false, overlay: false, canBuy: true, canSell: true }
const buying: KeyContext = { ...idle, dialog: 'buy' }

describe('keys of the chart pages', () => {
  it.each([
    ['→ steps', 'ArrowRight', idle, { type: 'step' }],
    ['Space plays or pauses', ' ', idle, { type: 'play' }],
    ['B opens the buy dialog', 'b', idle, { type: 'open', side: 'buy' }],
    ['shifted B too', 'B', idle, { type: 'open', side: 'buy' }],
    ['S opens the sell dialog', 's', idle, { type: 'open', side: 'sell' }],
    ['B does nothing while buying is disabled', 'b', { ...idle, canBuy: false }, null],
    ['S does nothing while selling is disabled', 's', { ...idle, canSell: false }, null],
    ['digits do nothing without a dialog', '1', idle, null],
    ['Esc does nothing without a dialog', 'Escape', idle, null],
    ['1 picks 100% in a dialog', '1', buying, { type: 'pick', fraction: 1 }],
    ['2 picks 75%', '2', buying, { type: 'pick', fraction: 0.75 }],
    ['3 picks 50%', '3', { ...idle, dialog: 'sell' } as KeyContext, { type: 'pick', fraction: 0.5 }],
    ['4 picks 25%', '4', buying, { type: 'pick', fraction: 0.25 }],
    ['5 picks nothing', '5', buying, null],
    ['Esc closes the dialog', 'Escape', buying, { type: 'close' }],
    ['no step while a dialog is open', 'ArrowRight', buying, null],
    ['no play while a dialog is open', ' ', buying, null],
    ['no other dialog while one is open', 's', buying, null],
    ['nothing while typing', 'ArrowRight', { ...idle, typing: true }, null],
    ['no pick while typing lots', '1', { ...buying, typing: true }, null],
    ['nothing under a runtime dialog', ' ', { ...idle, overlay: true }, null],
    ['no Esc under a runtime dialog', 'Escape', { ...buying, overlay: true }, null],
    ['other keys do nothing', 'x', idle, null],
  ])('%s', (_, key, context, command) => {
    expect(keyCommand({ key }, context)).toEqual(command)
  })

  it.each([
    [{ ctrlKey: true }],
    [{ metaKey: true }],
    [{ altKey: true }],
  ])('leaves shortcuts with %o to the browser', (modifiers) => {
    expect(keyCommand({ key: 's', ...modifiers }, idle)).toBeNull()
  })
})

describe('text fields', () => {
  const element = (tagName: string, extra: Record<string, unknown> = {}) => ({ tagName, isContentEditable: false, ...extra }) as unknown as Element
  it.each([
    [element('INPUT', { type: 'number' }), true],
    [element('INPUT', { type: 'text' }), true],
    [element('TEXTAREA'), true],
    [element('DIV', { isContentEditable: true }), true],
    [element('INPUT', { type: 'radio' }), false],
    [element('BUTTON'), false],
    [null, false],
  ])('%o takes the keys: %s', (el, typing) => {
    expect(isTextField(el)).toBe(typing)
  })
})
