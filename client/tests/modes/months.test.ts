import { describe, expect, it } from 'vitest'
import { ftime } from '../../common/dates'
import { addMonths, clampStart, compactWindow, recentMonths } from '../../common/months'
import { randomWindow } from '../../common/random-window'

const day = (y: number, m: number, d: number) => new Date(y, m - 1, d, 10, 30)

describe('month arithmetic', () => {
  it.each([
    [day(2024, 3, 31), -1, '20240302'],
    [day(2023, 3, 31), -1, '20230303'],
    [day(2024, 1, 31), 1, '20240302'],
    [day(2024, 2, 29), 12, '20250301'],
    [day(2024, 12, 15), 1, '20250115'],
    [day(2024, 1, 15), -1, '20231215'],
    [day(2024, 8, 31), -6, '20240302'],
    [day(2024, 5, 20), -24, '20220520'],
  ])('%s moved by %i months is %s', (date, months, expected) => {
    expect(ftime(addMonths(date, months))).toBe(expected)
  })

  it('leaves its argument alone', () => {
    const date = day(2024, 3, 31)
    addMonths(date, -1)
    expect(ftime(date)).toBe('20240331')
  })

  it('a quick choice runs from N months back to today', () => {
    expect(recentMonths(3, day(2024, 5, 31))).toEqual({ startDate: '2024-03-02', endDate: '2024-05-31' })
  })
})

describe('picked windows', () => {
  it.each([
    ['2005-12-31', '2006-01-01'],
    ['1990-06-01', '2006-01-01'],
    ['2006-01-01', '2006-01-01'],
    ['2006-01-02', '2006-01-02'],
  ])('a start of %s becomes %s', (picked, kept) => {
    expect(clampStart(picked)).toBe(kept)
  })

  it.each([
    [{ startDate: '2024-01-05', endDate: '2024-02-05' }, { startDate: '20240105', endDate: '20240205' }],
    [{ startDate: '2024-02-05', endDate: '2024-02-05' }, { startDate: '20240205', endDate: '20240205' }],
    [{ startDate: '2024-02-06', endDate: '2024-02-05' }, null],
    [{ startDate: '', endDate: '2024-02-05' }, null],
    [{ startDate: '2024-01-05', endDate: '2024/02/05' }, null],
  ])('%j as 8-digit dates is %j', (window, expected) => {
    expect(compactWindow(window)).toEqual(expected)
  })
})

describe('random windows', () => {
  const now = day(2025, 7, 11)

  it.each([
    [1, 0, '20060101', '20060201'],
    [12, 0, '20060101', '20070101'],
    // The latest start is today minus the window.
    [12, 0.9999999999, '20240711', '20250711'],
    [1, 0.9999999999, '20250611', '20250711'],
  ])('%i months with random %f: %s to %s', (months, r, start, end) => {
    expect(randomWindow(months, now, () => r)).toEqual({ startDate: start, endDate: end })
  })

  it('never starts before 2006-01-01 nor after today minus N months, and ends N months later', () => {
    let seed = 7
    const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646
    for (const months of [1, 3, 6, 12]) {
      const latest = ftime(addMonths(now, -months))
      for (let i = 0; i < 500; i++) {
        const { startDate, endDate } = randomWindow(months, now, random)
        expect(startDate >= '20060101' && startDate <= latest).toBe(true)
        const start = new Date(Number(startDate.slice(0, 4)), Number(startDate.slice(4, 6)) - 1, Number(startDate.slice(6)))
        expect(endDate).toBe(ftime(addMonths(start, months)))
      }
    }
  })

  it('a window longer than the whole history starts on 2006-01-01', () => {
    expect(randomWindow(12, day(2006, 6, 1), () => 0.5).startDate).toBe('20060101')
  })
})
