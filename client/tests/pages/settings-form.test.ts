import { describe, expect, it } from 'vitest'
import {
  AMOUNT_TOAST,
  formFromSettings,
  parseParam,
  RANGE_TOAST,
  recordToSave,
  startingForm,
  validateInput,
  validCustomAmount,
} from '../../pages/m/settings/settings-form'

describe('parameter entries', () => {
  it.each([
    ['3.7', 3, true],
    ['12abc', 12, true],
    ['  20 ', 20, true],
    ['', '', true],
    ['abc', '', true],
    ['0', 0, true],
    ['699', 699, true],
    ['700', 700, false],
    ['-1', -1, false],
  ])('%j reads as %j (valid: %s)', (text, entry, valid) => {
    expect(parseParam(text)).toBe(entry)
    expect(validateInput(parseParam(text))).toBe(valid)
  })
})

describe('capital', () => {
  it.each([
    ['100000.00', '100000.00', ''],
    ['500000.00', '500000.00', ''],
    ['100000', 'custom', '10'],
    ['350000', 'custom', '35'],
    ['abc', '', ''],
    [undefined, '', ''],
  ])('stored %j opens as %j %j', (initCap, capital, amount) => {
    const form = formFromSettings(initCap === undefined ? {} : { initCap })
    expect([form.capital, form.customAmount]).toEqual([capital, amount])
  })

  it.each([
    ['1', true],
    ['100', true],
    ['101', false],
    ['0', false],
    ['05', false],
    ['5.5', false],
    ['', false],
  ])('custom amount %j valid: %s', (text, valid) => {
    expect(validCustomAmount(text)).toBe(valid)
  })
})

describe('saving', () => {
  const saved = (changes: Partial<ReturnType<typeof startingForm>>) => recordToSave({ ...startingForm(), ...changes }, 'o1')

  it('writes the custom amount as whole yuan and no choice as "100000"', () => {
    expect(saved({ capital: 'custom', customAmount: '50' })).toMatchObject({ ok: true, record: { initCap: '500000' } })
    expect(saved({ capital: '' })).toMatchObject({ ok: true, record: { initCap: '100000', openid: 'o1' } })
    expect(saved({ capital: '500000.00' })).toMatchObject({ ok: true, record: { initCap: '500000.00' } })
  })

  it('refuses 自定义 without a valid amount, and any entry out of range', () => {
    expect(saved({ capital: 'custom', customAmount: '' })).toEqual({ ok: false, toast: AMOUNT_TOAST })
    expect(saved({ rsiList: [6, 700, 24] })).toEqual({ ok: false, toast: RANGE_TOAST })
  })

  it('keeps cleared entries as empty text and every MA entry cleared draws none', () => {
    const check = saved({ maList: ['', '', ''] })
    expect(check).toMatchObject({ ok: true, record: { maList: ['', '', ''] } })
  })

  it('a stored record keeps its orientation, lists and panes', () => {
    const form = formFromSettings({
      mode: '横屏',
      maList: [3, 5, 20, 60],
      series: [{ indicator: 'BOLL', position: 0 }],
    })
    expect(form.mode).toBe('横屏')
    expect(form.maList).toEqual([3, 5, 20, 60])
    expect(form.series).toEqual([{ indicator: 'BOLL', position: 0 }])
  })
})
