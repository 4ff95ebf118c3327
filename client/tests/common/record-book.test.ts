import { describe, expect, it } from 'vitest'
import { ftime } from '../../common/dates'
import { bookHasOwner, fileRecord, refileWithOwner, toRecordBook, trimOldRecords } from '../../common/record-book'
import type { RecordBook, ResultRecord } from '../../common/record-types'
import { makeSessionId } from '../../common/session-id'

const rec = (session_id: string, openid = ''): ResultRecord => ({ session_id, openid }) as ResultRecord
const day = (key: string, count: number): ResultRecord[] => Array.from({ length: count }, (_, i) => rec(`${key}-${i}`))
const ids = (list: ResultRecord[] | undefined): string[] => (list ?? []).map((r) => r.session_id)

describe('filing a record under its day', () => {
  it('the 1,001st record of a day evicts that day’s oldest', () => {
    const book = fileRecord({ '20240105': day('a', 1000) }, '20240105', rec('new'))
    expect(book['20240105']).toHaveLength(1000)
    expect(ids(book['20240105']).slice(0, 1)).toEqual(['a-1'])
    expect(ids(book['20240105']).at(-1)).toBe('new')
  })

  it('a new day starts a list; the argument is left alone', () => {
    const before: RecordBook = { '20240104': day('a', 1) }
    const after = fileRecord(before, '20240105', rec('new'))
    expect(Object.keys(after)).toEqual(['20240104', '20240105'])
    expect(Object.keys(before)).toEqual(['20240104'])
  })
})

describe('retention', () => {
  const today = new Date(2025, 6, 11)

  it.each<[string, RecordBook, Record<string, string[]>]>([
    [
      '3,001 records: the oldest day loses one record',
      { '20250101': day('a', 1001), '20250102': day('b', 1000), '20250711': day('c', 1000) },
      { '20250101': ['a-1', 'a-1000'], '20250102': ['b-0', 'b-999'], '20250711': ['c-0', 'c-999'] },
    ],
    [
      '3,001 records: an oldest day of one record disappears',
      { '20250101': day('a', 1), '20250102': day('b', 1000), '20250103': day('c', 1000), '20250711': day('d', 1000) },
      { '20250102': ['b-0', 'b-999'], '20250103': ['c-0', 'c-999'], '20250711': ['d-0', 'd-999'] },
    ],
    [
      'days older than three years go even below 3,000 records',
      { '20220710': day('a', 2), '20220711': day('b', 1), '20250711': day('c', 1) },
      { '20220711': ['b-0', 'b-0'], '20250711': ['c-0', 'c-0'] },
    ],
  ])('%s', (_, book, expected) => {
    const trimmed = trimOldRecords(book, today)
    const firstAndLast = Object.fromEntries(Object.entries(trimmed).map(([k, list]) => [k, [ids(list)[0], ids(list).at(-1)]]))
    expect(firstAndLast).toEqual(expected)
  })
})

describe('stored books of another shape', () => {
  it.each<[string, unknown, RecordBook]>([
    ['absent', '', {}],
    ['a list instead of a book', [rec('x')], {}],
    ['one record instead of a list', { '20240105': rec('x') }, { '20240105': [rec('x')] }],
    ['a value that is no record', { '20240105': 'x', '20240106': [rec('y')] }, { '20240106': [rec('y')] }],
  ])('%s', (_, stored, book) => {
    expect(toRecordBook(stored)).toEqual(book)
  })
})

describe('re-filing after a sign-in', () => {
  it('the book is ready once its earliest non-empty day starts with a user’s record', () => {
    expect(bookHasOwner({})).toBe(false)
    expect(bookHasOwner({ '20240101': [], '20240102': [rec('a', 'u1')] })).toBe(true)
    expect(bookHasOwner({ '20240101': [rec('a')], '20240102': [rec('b', 'u1')] })).toBe(false)
  })

  it('a record already in the book is replaced, not filed twice', () => {
    const book = { '20240101': [rec('a'), rec('b')] }
    expect(refileWithOwner(book, '20240105', rec('a', 'u1'))).toEqual({ '20240101': [rec('a', 'u1'), rec('b')] })
    expect(refileWithOwner(book, '20240105', rec('c', 'u1'))).toEqual({ ...book, '20240105': [rec('c', 'u1')] })
  })
})

describe('session id and date keys', () => {
  it.each([
    [1720000000999, '1720000000'],
    [1720000000000, '1720000000'],
  ])('%d ms gives the seconds %s, truncated', (ms, seconds) => {
    expect(makeSessionId(ms).split('-')[0]).toBe(seconds)
  })

  it('five characters from 0-9 and a-z follow the hyphen', () => {
    expect(makeSessionId(0, () => 0)).toBe('0-00000')
    expect(makeSessionId(0, () => 0.9999999)).toBe('0-zzzzz')
    expect(makeSessionId()).toMatch(/^\d{10}-[0-9a-z]{5}$/)
  })

  it('dates are local and zero-padded', () => {
    expect(ftime(new Date(2024, 0, 5, 23, 59))).toBe('20240105')
  })
})
