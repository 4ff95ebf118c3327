import { describe, expect, it } from 'vitest'
import { formatDate, getDate, readLocalDate } from '../../chart/calendar'
import { parseJSON } from '../../chart/parse-json'

describe('parseJSON turns service rows into bars', () => {
  it.each([
    ['a non-array body', { rows: 1 }, []],
    ['null', null, []],
    ['rows that are not objects', [null, 5, 'x'], []],
    ['a row of text values', [['x', '20240102', '10.5', '11', '9.8', '10.2', '12345', 'extra']], [['20240102', 10.5, 10.2, 9.8, 11, 12345]]],
    ['a row of numbers', [[0, '20240103', 1, 4, 0.5, 2, 7]], [['20240103', 1, 2, 0.5, 4, 7]]],
    ['leading numbers of texts', [[0, '20240104', '12.3abc', ' 13', '11', '12', '1e3']], [['20240104', 12.3, 12, 11, 13, 1000]]],
    ['a numeric date becomes its digits', [[0, 20240105, 1, 1, 1, 1, 1]], [['20240105', 1, 1, 1, 1, 1]]],
  ])('%s', (_, rows, expected) => {
    expect(parseJSON(rows)).toEqual(expected)
  })

  it('keeps a bar whose values do not read, as NaN', () => {
    const [bar] = parseJSON([[0, '20240102', 'x', null, '2', '3', '']])
    expect(bar[0]).toBe('20240102')
    expect(bar.slice(1).map(Number.isNaN)).toEqual([true, false, false, true, true])
  })
})

describe('calendar', () => {
  it.each([
    ['20240301', 180, '20230903'],
    ['20240301', 1, '20240229'],
    ['20230301', 1, '20230228'],
    ['20240105', 10, '20231226'],
    ['20240331', 0, '20240331'],
  ])('getDate(%s, %i) = %s', (date, days, expected) => {
    expect(getDate(date, days)).toBe(expected)
  })

  it('reads a date as the local calendar day and formats it back', () => {
    const day = readLocalDate('20240106') as Date
    expect([day.getFullYear(), day.getMonth(), day.getDate(), day.getDay()]).toEqual([2024, 0, 6, 6])
    expect(formatDate(day)).toBe('20240106')
  })

  it.each(['', 'abc', '2024-01-06', '2024016'])('does not read %j', (text) => {
    expect(readLocalDate(text)).toBeNull()
  })

  it('refuses a date it cannot read instead of producing NaN text', () => {
    expect(() => getDate('bad', 3)).toThrow(/YYYYMMDD/)
  })
})
