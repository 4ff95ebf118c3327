import { describe, expect, it } from 'vitest'
import { BOM, toCsv } from '../../common/csv'
import { CSV_HEADER, csvFileName, recordsTable } from '../../common/records/records-csv'
import { recordRows } from '../../common/records/record-rows'
import { rec } from './fixtures'

describe('CSV cells', () => {
  it.each([
    ['plain text', '平安银行', '平安银行'],
    ['a comma', 'a,b', '"a,b"'],
    ['quotes', 'say "hi"', '"say ""hi"""'],
    ['a line break', 'one\ntwo', '"one\ntwo"'],
    ['a formula', '=HYPERLINK("x")', '"\'=HYPERLINK(""x"")"'],
    ['a plus formula', '+1+cmd', "'+1+cmd"],
    ['a minus formula', '-2+3', "'-2+3"],
    ['an at sign', '@SUM(A1)', "'@SUM(A1)"],
    ['a leading tab', '\t=1', "'\t=1"],
    ['a negative number', '-3.5', '-3.5'],
    ['a signed percent', '+12.5%', '+12.5%'],
    ['a number', 42, '42'],
    ['nothing', undefined, ''],
  ])('%s', (_, value, cell) => {
    expect(toCsv([[value]])).toBe(`${BOM}${cell}\r\n`)
  })

  it('joins cells by commas and lines by CRLF', () => {
    expect(toCsv([['a', 1], ['b', null]])).toBe(`${BOM}a,1\r\nb,\r\n`)
  })
})

describe('records table', () => {
  const book = {
    '20240105': [rec({ session_id: 'a', stockName: '甲', stockCode: '000001.SZ', totalReturnRate: -2, maxDrawdown: '3.00', transactions: [{} as never, {} as never] })],
    '20240106': [rec({ session_id: 'b', stockName: '=乙', totalReturnRate: 4 })],
  }
  const rows = recordRows([
    { date: '20240106', record: book['20240106'][0] },
    { date: '20240105', record: book['20240105'][0] },
  ])

  it('writes the rows in their order with their records’ figures', () => {
    const table = recordsTable(book, rows)
    expect(table[0]).toBe(CSV_HEADER)
    expect(table[1].slice(0, 3)).toEqual([1, '20240106', '=乙 (20200101-20200301)'])
    expect(table[2]).toMatchObject({ 3: '000001.SZ', 6: -2, 7: '3.00', 10: 2, 14: 'a' })
    expect(toCsv(table).split('\r\n')[1]).toMatch(/^1,20240106,'=乙/)
  })

  it('keeps a row whose record is gone', () => {
    expect(recordsTable({}, rows)[1]).toEqual([1, '20240106', '=乙 (20200101-20200301)', undefined, undefined, undefined, 4, undefined, undefined, undefined, undefined, undefined, undefined, undefined, 'b'])
  })

  it.each([
    ['', '', '训练记录.csv'],
    ['2024-01-05', '2024-01-09', '训练记录_20240105-20240109.csv'],
    ['2024-01-05', '', '训练记录_20240105-.csv'],
  ])('names the file for %j to %j', (start, end, name) => {
    expect(csvFileName(start, end)).toBe(name)
  })
})
