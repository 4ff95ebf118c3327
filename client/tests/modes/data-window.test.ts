import { afterEach, describe, expect, it, vi } from 'vitest'
import { fitToData, lastWindowDay, parseCompact, recentDataMonths } from '../../common/data-end'
import { ftime } from '../../common/dates'
import { QUICK_CHOICES, useTrainingWindow } from '../../pages/train/use-training-window'

const today = new Date(2026, 11, 15, 10, 30)

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('windows end where the data ends', () => {
  it.each([
    ['20220114', '20220114'],
    ['20261214', '20261214'],
    ['20261215', '20261215'],
    ['20270105', '20261215'],
    ['', '20261215'],
    ['2022-01-14', '20261215'],
    ['20220230', '20261215'],
  ])('data ending %j: windows end on %s', (dataEnd, expected) => {
    expect(ftime(lastWindowDay(dataEnd, today))).toBe(expected)
  })

  it('reads only real 8-digit days', () => {
    expect(parseCompact('20220114')?.getDate()).toBe(14)
    expect(parseCompact('20221301')).toBeNull()
  })

  it.each([
    [1, '20220114', { startDate: '2021-12-14', endDate: '2022-01-14' }],
    [24, '20220114', { startDate: '2020-01-14', endDate: '2022-01-14' }],
    [1, '', { startDate: '2026-11-15', endDate: '2026-12-15' }],
  ])('the last %i months of data ending %j', (months, dataEnd, expected) => {
    expect(recentDataMonths(months, dataEnd, today)).toEqual(expected)
  })

  it.each([
    ['an end after the data moves back to its last day', { startDate: '2021-06-01', endDate: '2026-12-15' }, { ok: true, window: { startDate: '2021-06-01', endDate: '2022-01-14' } }],
    ['a window inside the data is kept', { startDate: '2021-06-01', endDate: '2021-07-01' }, { ok: true, window: { startDate: '2021-06-01', endDate: '2021-07-01' } }],
    ['a start after the data cannot fit', { startDate: '2022-01-15', endDate: '2022-03-01' }, { ok: false, message: '行情数据截至2022-01-14，请选择更早的开始时间' }],
  ])('%s', (_, window, expected) => {
    expect(fitToData(window, '20220114')).toEqual(expected)
  })

  it('knows nothing to fit to without a data end', () => {
    expect(fitToData({ startDate: '2030-01-01', endDate: '2030-02-01' }, '')).toEqual({ ok: true, window: { startDate: '2030-01-01', endDate: '2030-02-01' } })
  })
})

describe('the window section on data that ends in the past', () => {
  function section(dataEnd: { value: string }) {
    vi.useFakeTimers({ now: today, toFake: ['Date'] })
    vi.spyOn(console, 'log').mockImplementation(() => {})
    return useTrainingWindow(QUICK_CHOICES, () => dataEnd.value)
  }

  it('quick choices end on the data\'s last day once it is known', () => {
    const dataEnd = { value: '' }
    const range = section(dataEnd)
    expect(range.state.endDate).toBe('2026-12-15')
    dataEnd.value = '20220114'
    range.followData()
    expect(range.state).toMatchObject({ quick: 0, startDate: '2021-12-14', endDate: '2022-01-14' })
    expect(range.trainingWindow()).toEqual({ ok: true, window: { startDate: '20211214', endDate: '20220114' } })
    range.binding.value.onQuick(4)
    expect(range.trainingWindow()).toEqual({ ok: true, window: { startDate: '20200114', endDate: '20220114' } })
  })

  it('custom dates are fitted, refused with a message, or replaced by the fallback when missing', () => {
    const range = section({ value: '20220114' })
    range.binding.value.onCustom()
    Object.assign(range.state, { startDate: '2021-11-01', endDate: '2026-12-01' })
    expect(range.trainingWindow()).toEqual({ ok: true, window: { startDate: '20211101', endDate: '20220114' } })
    Object.assign(range.state, { startDate: '2023-01-01', endDate: '2023-02-01' })
    expect(range.trainingWindow()).toEqual({ ok: false, message: '行情数据截至2022-01-14，请选择更早的开始时间' })
    Object.assign(range.state, { startDate: '', endDate: '' })
    expect(range.trainingWindow()).toEqual({ ok: false, message: '请先正确填写标的代码和训练时间' })
    expect(range.trainingWindow(1)).toEqual({ ok: true, window: { startDate: '20211214', endDate: '20220114' } })
  })
})
