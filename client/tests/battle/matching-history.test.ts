import { describe, expect, it } from 'vitest'
import {
  findReview,
  historyStats,
  nextSort,
  opponentLabel,
  pageCount,
  readHistoryRow,
  sortMark,
  sortRows,
  type HistoryRow,
  type SortState,
} from '../../common/battle/battle-history'
import { battleLink, newInvitation, restorableInvitation } from '../../common/battle/invitation'
import { initialReady, mayReopen, opponentOf, opponentStarted, readMatchingQuery, shouldHandOver } from '../../common/battle/matching'
import type { ResultRecord } from '../../common/record-types'

describe('matching query', () => {
  it.each<[Record<string, string>, ReturnType<typeof readMatchingQuery>]>([
    [{ mode: 'quick' }, { mode: 'quick', code: '', host: false }],
    [{}, { mode: 'quick', code: '', host: false }],
    [{ mode: 'invite', code: 'abc', host: '1' }, { mode: 'invite', code: 'abc', host: true }],
    [{ mode: 'invite', code: 'abc' }, { mode: 'invite', code: 'abc', host: false }],
    [{ battle_code: 'xyz' }, { mode: 'invite', code: 'xyz', host: false }],
    [{ mode: 'invite', code: 'abc', battle_code: 'xyz' }, { mode: 'invite', code: 'abc', host: false }],
  ])('%j', (query, expected) => {
    expect(readMatchingQuery(query)).toEqual(expected)
  })
})

describe('the opponent of a match', () => {
  it.each([
    [{ user1_openid: 'me', user2_openid: 'you' }, 'you'],
    [{ user1_openid: 'you', user2_openid: 'me' }, 'you'],
    [{ user1_openid: 'a', user2_openid: 'b' }, null],
  ])('%j', (match, opponent) => {
    expect(opponentOf(match, 'me')).toBe(opponent)
  })
})

describe('ready state', () => {
  it('hands over once, when both sides are ready', () => {
    let state = { ...initialReady(), own: true }
    expect(shouldHandOver(state)).toBe(false)
    state = opponentStarted(state, 'someone-else', 'you')
    expect(state.opponent).toBe(false)
    state = opponentStarted(state, 'you', 'you')
    expect(shouldHandOver(state)).toBe(true)
    expect(shouldHandOver({ ...state, handedOver: true })).toBe(false)
  })

  it.each<[string, boolean, number, boolean]>([
    ['invite', false, 0, true],
    ['invite', false, 4, true],
    ['invite', false, 5, false],
    ['invite', true, 0, false],
    ['quick', false, 0, false],
  ])('%s matching, cancelled %s, after %d reopens: reopen %s', (mode, cancelled, reopens, expected) => {
    expect(mayReopen(readMatchingQuery({ mode, code: 'c' }), cancelled, reopens)).toBe(expected)
  })
})

const record = (fields: Partial<ResultRecord>): ResultRecord =>
  ({ stockName: '平安银行', startDate: '20240102', endDate: '20240329', totalReturnRate: 3.5, ...fields }) as ResultRecord

describe('history rows and their review', () => {
  const raw = { date: '2024-04-01', opponent: '小明', result: '胜', myRate: '3.5', opponentRate: 'x', stockName: '平安银行', start_date: '2024-01-02', end_date: '2024-03-29', other: '' }

  it('reads the service row', () => {
    const row = readHistoryRow(raw, [])
    expect(row).toMatchObject({ date: '2024/04/01', myRate: 3.5, opponentRate: 0, start_date: '20240102', end_date: '20240329', hasReview: false })
  })

  it.each<[string, Partial<ResultRecord>, Record<string, string>, boolean]>([
    ['same stock, window and return', {}, {}, true],
    ['dashed local dates', { startDate: '2024-01-02', endDate: '2024-03-29' }, {}, true],
    ['return 0.0005 apart', { totalReturnRate: 3.5005 }, {}, true],
    ['return 0.002 apart', { totalReturnRate: 3.502 }, {}, false],
    ['another stock', { stockName: '招商银行' }, {}, false],
    ['opponent left', {}, { other: '对手退出' }, false],
  ])('%s → review %s', (_name, fields, rowFields, hasReview) => {
    expect(readHistoryRow({ ...raw, ...rowFields }, [record(fields)]).hasReview).toBe(hasReview)
  })

  it('takes the first matching record', () => {
    const first = record({ session_id: 'a' })
    expect(findReview({ stockName: '平安银行', start_date: '20240102', end_date: '20240329', myRate: 3.5 }, [record({ stockName: 'x' }), first, record({ session_id: 'b' })])).toBe(first)
  })
})

const row = (date: string, result: string, myRate = 0, opponent = ''): HistoryRow => ({ ...readHistoryRow({ date, result, myRate, opponent }, []) })

describe('history statistics, sorting and paging', () => {
  it('counts wins and the longest streak newest first', () => {
    const results = [...Array(10).fill('胜'), '输', ...Array(3).fill('胜')]
    const stats = historyStats(results.map((r, i) => row(`2024/01/${i + 1}`, r)))
    expect(stats).toEqual({ total: 14, winRate: '93%', longestStreak: 10 })
    expect(historyStats([])).toEqual({ total: 0, winRate: '0%', longestStreak: 0 })
  })

  it.each<[SortState, string, SortState]>([
    [{ key: 'date', ascending: false }, 'myRate', { key: 'myRate', ascending: true }],
    [{ key: 'myRate', ascending: true }, 'myRate', { key: 'myRate', ascending: false }],
    [{ key: 'myRate', ascending: false }, 'myRate', { key: 'myRate', ascending: true }],
  ])('from %j a tap on %s sorts %j', (current, key, next) => {
    expect(nextSort(current, key as SortState['key'])).toEqual(next)
  })

  it('marks the sort column', () => {
    expect([sortMark({ key: 'date', ascending: true }, 'date'), sortMark({ key: 'date', ascending: false }, 'date'), sortMark({ key: 'date', ascending: true }, 'result')]).toEqual(['↑', '↓', '⇅'])
  })

  const rows = [row('2024/01/02', '输', 5, 'b'), row('2023/12/31', '胜', -1, 'a'), row('2024/01/10', '胜', 2, 'c')]
  it.each<[SortState, number[]]>([
    [{ key: 'date', ascending: false }, [2, 5, -1]],
    [{ key: 'date', ascending: true }, [-1, 5, 2]],
    [{ key: 'myRate', ascending: true }, [-1, 2, 5]],
    [{ key: 'opponent', ascending: false }, [2, 5, -1]],
  ])('%j', (sort, rates) => {
    expect(sortRows(rows, sort).map((r) => r.myRate)).toEqual(rates)
  })

  it('puts wins first ascending and last descending', () => {
    expect(sortRows(rows, { key: 'result', ascending: true }).map((r) => r.result)).toEqual(['胜', '胜', '输'])
    expect(sortRows(rows, { key: 'result', ascending: false })[2].result).toBe('胜')
  })

  it.each([[0, 1], [10, 1], [11, 2]])('%d rows make %d pages', (n, pages) => {
    expect(pageCount(n)).toBe(pages)
  })

  it.each([['', '匿名高手'], ['小明', '小明'], ['五个字名字', '五个字名...'], ['四个字名', '四个字名']])('opponent %j shows %j', (name, label) => {
    expect(opponentLabel(name)).toBe(label)
  })
})

describe('invitations', () => {
  const now = 1_700_000_000_000
  it('makes a link and a picture address of the code', () => {
    expect(battleLink('http://h/battle.html', 'a b')).toBe('http://h/battle.html?battle_code=a%20b')
    const invitation = newInvitation('http://h/battle.html', 'http://s/', now, 'abc')
    expect(invitation.qrImageUrl).toBe(`http://s/signin/signin/qrcode.php?text=${encodeURIComponent(invitation.battleLink)}&cell=8&t=${now}`)
    expect(invitation.sent).toBe(false)
  })

  it.each<[string, unknown, number, boolean]>([
    ['29 minutes old', { code: 'c', qrImageUrl: 'q', createdTs: now, sent: true }, 29 * 60000, true],
    ['31 minutes old', { code: 'c', qrImageUrl: 'q', createdTs: now, sent: true }, 31 * 60000, false],
    ['without a picture', { code: 'c', createdTs: now }, 0, false],
    ['nothing stored', '', 0, false],
  ])('restores one %s: %s', (_name, stored, age, restored) => {
    expect(restorableInvitation(stored, now + age) !== null).toBe(restored)
  })

  it('keeps whether a restored invitation was passed on', () => {
    expect(restorableInvitation({ code: 'c', qrImageUrl: 'q', createdTs: now }, now)?.sent).toBe(false)
  })
})
