import { describe, expect, it } from 'vitest'
import type { RecordBook } from '../../common/record-types'
import {
  bookEntries,
  filterByDate,
  nextSortOrder,
  pageRows,
  recordRows,
  reviewLookup,
  sortMark,
  sortRows,
  totalPages,
  turnPage,
  type SortField,
  type SortOrder,
} from '../../common/records/record-rows'
import { bookOfReturns, rec } from './fixtures'

describe('rows from the record book', () => {
  it('run in book order: days ascending, each day as filed, numbered from 1', () => {
    const book: RecordBook = {
      '20240103': [rec({ session_id: 'c' })],
      '20240101': [rec({ session_id: 'a' }), rec({ session_id: 'b' })],
    }
    expect(recordRows(bookEntries(book)).map((r) => [r.index, r.session_id, r.date, r.rawDate])).toEqual([
      [1, 'a', '20240101', '20240101'],
      [2, 'b', '20240101', '20240101'],
      [3, 'c', '20240103', '20240103'],
    ])
  })

  it.each([
    ['all fields', { stockName: '平安银行', startDate: '20200102', endDate: '20200405' }, '平安银行 (20200102-20200405)'],
    ['no stock name', { stockName: '' }, '未知 (20200101-20200301)'],
    ['no period', { startDate: undefined, endDate: '' }, '股票 (---)'],
  ])('stock text with %s', (_, fields, stock) => {
    expect(recordRows(bookEntries({ '20240101': [rec(fields)] }))[0].stock).toBe(stock)
  })
})

describe('sorting by a header', () => {
  it.each<[SortField, SortOrder, SortField, SortOrder]>([
    ['index', 'desc', 'returnRate', 'asc'],
    ['returnRate', 'asc', 'returnRate', 'desc'],
    ['returnRate', 'desc', 'returnRate', 'asc'],
    ['index', 'desc', 'index', 'asc'],
    ['date', 'asc', 'stock', 'asc'],
  ])('active %s %s, tapping %s sorts %s', (field, order, tapped, expected) => {
    expect(nextSortOrder(field, order, tapped)).toBe(expected)
  })

  it('tapping "收益率" twice from the loaded list sorts ascending, then descending, numerically', () => {
    const rows = sortRows(recordRows(bookEntries(bookOfReturns([9, -2, 10, 0.5]))), 'index', 'desc')
    const first = nextSortOrder('index', 'desc', 'returnRate')
    const once = sortRows(rows, 'returnRate', first)
    expect(once.map((r) => r.returnRate)).toEqual([-2, 0.5, 9, 10])
    const twice = sortRows(once, 'returnRate', nextSortOrder('returnRate', first, 'returnRate'))
    expect(twice.map((r) => r.returnRate)).toEqual([10, 9, 0.5, -2])
  })

  it('text columns sort as text', () => {
    const book: RecordBook = { '20240101': [rec({ stockName: 'B' }), rec({ stockName: 'A' }), rec({ stockName: 'C' })] }
    expect(sortRows(recordRows(bookEntries(book)), 'stock', 'asc').map((r) => r.stock[0])).toEqual(['A', 'B', 'C'])
  })
})

describe('paging by ten', () => {
  it('23 records: pages 1/3 to 3/3, three rows on the last, no page after it', () => {
    const rows = recordRows(bookEntries(bookOfReturns(Array.from({ length: 23 }, (_, i) => i))))
    const pages = totalPages(rows.length)
    expect(pages).toBe(3)
    expect([1, 2, 3].map((page) => pageRows(rows, page).length)).toEqual([10, 10, 3])
    expect(pageRows(rows, 3).map((r) => r.index)).toEqual([21, 22, 23])
    expect(turnPage(3, 1, pages)).toBe(3)
    expect(turnPage(1, -1, pages)).toBe(1)
    expect(turnPage(2, 1, pages)).toBe(3)
  })

  it.each([
    [0, 1],
    [10, 1],
    [11, 2],
  ])('%i rows make %i pages', (count, pages) => {
    expect(totalPages(count)).toBe(pages)
  })
})

describe('filtering by completion date', () => {
  const book: RecordBook = {
    '20231231': [rec({ session_id: 'old' })],
    '20240110': [rec({ session_id: 'a' }), rec({ session_id: 'b' })],
    '20240201': [rec({ session_id: 'c' })],
    '20240301': [rec({ session_id: 'future' })],
  }
  const today = new Date(2024, 1, 15, 23, 59)

  it.each([
    ['both ends inclusive', '2024-01-10', '2024-02-01', ['a', 'b', 'c']],
    ['only a start date: up to today', '2024-01-11', '', ['c']],
    ['only an end date: no lower bound', '', '2024-01-10', ['old', 'a', 'b']],
    ['no date: everything up to today', '', '', ['old', 'a', 'b', 'c']],
    ['a range with nothing in it', '2024-01-11', '2024-01-31', []],
  ])('%s', (_, start, end, ids) => {
    expect(filterByDate(bookEntries(book), start, end, today).map((e) => e.record.session_id)).toEqual(ids)
  })
})

describe('header marks', () => {
  it.each<[SortField, string]>([
    ['returnRate', '↑'],
    ['index', '⇅'],
  ])('%s reads %s while 收益率 sorts ascending', (field, mark) => {
    expect(sortMark(field, 'returnRate', 'asc')).toBe(mark)
  })

  it('the active column descending reads ↓', () => {
    expect(sortMark('date', 'date', 'desc')).toBe('↓')
  })
})

describe('the record behind a row, for review', () => {
  const book: RecordBook = {
    '20240101': [rec({ session_id: 'a' }), rec({ session_id: 'b' })],
    '20240102': [rec({ session_id: 'c' })],
  }
  const rows = recordRows(bookEntries(book))

  it('is found by the day and the session id', () => {
    expect(reviewLookup(book, rows, 2)).toEqual({ record: book['20240101'][1] })
  })

  it.each<[string, RecordBook, number, string]>([
    ['no row with the index', book, 9, '未找到对应记录'],
    ['the day is no list', { ...book, '20240102': 'x' as unknown as [] }, 3, '数据异常，请重试'],
    ['the day lost the record', { ...book, '20240102': [rec({ session_id: 'other' })] }, 3, '未找到详细记录'],
  ])('fails when %s', (_, changed, index, failure) => {
    expect(reviewLookup(changed, rows, index)).toEqual({ failure })
  })
})
