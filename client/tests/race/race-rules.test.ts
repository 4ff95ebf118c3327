// The race pages' pure rules: replies, formats, the room form, the hall lists, the room watch,
// the clocks, the result page and the finish frame.
import { describe, expect, it } from 'vitest'
import { finishFrame } from '../../common/race/race-finish'
import { dashedDate, endedAtText, entryText, formatClock, medal, raceRate, roomStatusText, startTimeText } from '../../common/race/race-format'
import { raceDeadline, raceLimitMs, secondsLeft, waitingLine } from '../../common/race/race-clock'
import { readRaceReply } from '../../common/race/race-reply'
import { emptyList, refreshesList, roomNumber, takePage } from '../../common/race/hall-list'
import { chooseStock, createFields, defaultRoomForm, formRefusal, setEnterType, setStockMode } from '../../common/race/room-form'
import { newMembersText, roomBar, statusChange, type RaceMember } from '../../common/race/room-watch'
import { finishedCount, ownPlace, pollDelayMs, progressPercent, rowStatus, sortRanking } from '../../common/race/result-view'
import type { Transaction } from '../../common/record-types'
import { raceBubbleText, readPlayers } from '../../common/race/race-chat'

describe('race replies', () => {
  it.each([
    [{ code: 0, data: { room_id: 7 }, msg: 'ok' }, { code: 0, data: { room_id: 7 }, msg: 'ok' }],
    [{ code: 1, msg: '房间已满' }, { code: 1, data: {}, msg: '房间已满' }],
    ['<html>502</html>', { code: -1, data: {}, msg: '响应异常' }],
    [[1, 2], { code: -1, data: {}, msg: '响应异常' }],
    [{ data: {} }, { code: -1, data: {}, msg: '' }],
  ])('%j', (body, reply) => expect(readRaceReply(body)).toEqual(reply))
})

describe('race formats', () => {
  it.each([
    [undefined, '--'],
    ['', '--'],
    ['abc', '--'],
    [0, '+0.00%'],
    [3.456, '+3.46%'],
    ['-1.5', '-1.50%'],
  ])('rate %j', (value, text) => expect(raceRate(value)).toBe(text))

  it.each([
    [0, '00:00'],
    [59, '00:59'],
    [61, '01:01'],
    [900, '15:00'],
    [-3, '00:00'],
  ])('clock %d', (seconds, text) => expect(formatClock(seconds)).toBe(text))

  it.each([
    ['2026-12-15 20:05:33', '结束于 12-15 20:05'],
    ['2026-12-15T08:30', '结束于 12-15 08:30'],
    ['', '已结束'],
    [null, '已结束'],
  ])('ended at %j', (value, text) => expect(endedAtText(value)).toBe(text))

  it('shows money, statuses, tickets, medals and dates', () => {
    expect([roomStatusText(0), roomStatusText(4), roomStatusText(3)]).toEqual(['筹备中', '已解散', '未知'])
    expect([entryText({ enter_type: 2, entry_points: 20 }), entryText({ enter_type: 1, entry_points: 20 })]).toEqual(['🎫 20 积分', '🎫 免费'])
    expect([medal(1), medal(3), medal(4), medal(0)]).toEqual(['🥇', '🥉', '4', '-'])
    expect([dashedDate('20240105'), dashedDate(''), startTimeText('2026-12-15T09:30:12')]).toEqual(['2024-01-05', '--', '2026-12-15 09:30'])
  })
})

describe('room form', () => {
  const user = { openid: 'u1', nickName: '小王', avatar: 'a.png' }

  it('sends the defaults, an empty title as the default one and no points for free entry', () => {
    const form = defaultRoomForm()
    form.title = '   '
    expect(createFields(form, user)).toEqual({
      openid: 'u1', nickname: '小王', avatar_url: 'a.png', pay_type: 'free', title: '比赛房间', notice: '', type: 0, mode: 0, stock_codes: '',
      init_capital: 100000, duration_days: 20, duration_minutes: 5, max_players: 8, wait_minutes: 5, enter_type: 0, entry_points: 0, fee_rate: 10,
    })
  })

  it('restores 20 points for a ticket and clears them for free entry', () => {
    const form = defaultRoomForm()
    setEnterType(form, 0)
    expect(form.entry_points).toBe(0)
    setEnterType(form, 2)
    expect(form.entry_points).toBe(20)
    form.entry_points = 50
    setEnterType(form, 2)
    expect(createFields(form, user)).toMatchObject({ enter_type: 2, entry_points: 50, pay_type: 'points' })
  })

  it('refuses a custom stock mode without a stock and sends the chosen code', () => {
    const form = defaultRoomForm()
    setStockMode(form, 'custom')
    expect(formRefusal(form)).toBe('请搜索并选择自选标的')
    expect(chooseStock(form, { ts_code: '600000.SH', name: '浦发银行' })).toBe(false)
    expect(chooseStock(form, { ts_code: '000001.SZ', name: '平安银行' })).toBe(true)
    expect(formRefusal(form)).toBeNull()
    expect(createFields(form, user).stock_codes).toBe('000001.SZ')
    setStockMode(form, 'random')
    expect([form.stock, createFields(form, user).stock_codes]).toEqual([null, ''])
  })
})

describe('hall lists', () => {
  it.each([
    ['123456', '123456'],
    [' 123456 ', '123456'],
    ['12345', null],
    ['1234567', null],
    ['12a456', null],
  ])('room number %j', (text, number) => expect(roomNumber(text)).toBe(number))

  it('pages 25 rooms as 20 then 5, after which the refresh leaves the list alone', () => {
    const list = emptyList<number>()
    takePage(list, Array.from({ length: 20 }, (_, i) => i), 25, false)
    expect([list.offset, list.hasMore, refreshesList(list)]).toEqual([20, true, true])
    takePage(list, [20, 21, 22, 23, 24], 25, true)
    expect([list.offset, list.hasMore, refreshesList(list)]).toEqual([25, false, false])
    takePage(list, [0], 1, false)
    expect([list.rows, list.hasMore]).toEqual([[0], false])
  })
})

describe('room watch', () => {
  const m = (openid: string, nickname = '', status = 0): RaceMember => ({ openid, nickname, status })

  it.each([
    [null, [m('a', '甲')], null],
    [[m('a', '甲')], [m('a', '甲')], null],
    [[m('a', '甲')], [m('a', '甲'), m('b', '乙')], '乙 已报名'],
    [[m('a', '甲')], [m('a', '甲'), m('b', ''), m('c', '丙')], '有选手 等 2 人已报名'],
  ])('new members %#', (previous, current, text) => expect(newMembersText(previous, current)).toBe(text))

  it.each([
    [null, 1, null],
    [0, 0, null],
    [0, 1, 'started'],
    [1, 2, 'ended'],
    [0, 2, 'dissolved'],
    [0, 4, 'dissolved'],
    [1, 4, 'dissolved'],
  ] as const)('status %j → %j is %j', (previous, current, change) => expect(statusChange(previous, current)).toBe(change))

  it.each([
    [0, [m('host')], 'host', ['wait', 'dissolve'], ''],
    [0, [m('host'), m('me')], 'me', ['wait', 'leave'], ''],
    [0, [m('host'), m('me', '', 3)], 'me', ['enter'], ''],
    [1, [m('me', '', 1)], 'me', ['race'], ''],
    [1, [m('host')], 'me', [], '比赛已开始，无法加入'],
    [4, [m('me')], 'me', [], '房间已解散，门票已原路退还'],
    [2, [], 'me', ['result'], ''],
  ])('room %i, %#', (status, members, openid, actions, text) => {
    expect(roomBar({ status, creator_openid: 'host' }, members, openid)).toEqual({ actions, text })
  })
})

describe('race clocks', () => {
  it.each([
    [65, true, 3, '等待开局（剩余 01:05）· 已有 3 人'],
    [0, true, 3, '正在开局…'],
    [0, false, 1, '已加入房间，等待其他玩家（1人）…'],
  ])('waiting line %#', (left, counting, players, text) => expect(waitingLine(left, counting, players)).toBe(text))

  it.each([
    [{}, 5 * 60000],
    [{ duration_minutes: 3 }, 3 * 60000],
    [{ durationMinutes: 10, duration_minutes: 3 }, 10 * 60000],
  ])('limit of %j', (room, ms) => expect(raceLimitMs(room)).toBe(ms))

  it('takes the remaining time before the start time, and the arrival without either', () => {
    const now = 1_000_000
    expect(raceDeadline({ startTs: 5, remainingMs: 90000 }, 180000, now)).toBe(now + 90000)
    expect(raceDeadline({ startTs: now - 60000 }, 180000, now)).toBe(now + 120000)
    expect(raceDeadline({}, 180000, now)).toBe(now + 180000)
    expect([secondsLeft(now + 1500, now), secondsLeft(now - 10, now)]).toEqual([2, 0])
  })
})

describe('race result', () => {
  it('orders ranks 2, 0, 1 on seats 3, 1, 2 as rank 1, rank 2, unranked', () => {
    const rows = sortRanking([{ rank: 2, seat_no: 3 }, { rank: 0, seat_no: 1 }, { rank: 1, seat_no: 2 }])
    expect(rows.map((r) => r.seat_no)).toEqual([2, 3, 1])
  })

  it('polls 3 s × 6, 5 s × 9, then 10 s', () => {
    const delays = Array.from({ length: 18 }, (_, i) => pollDelayMs(i))
    expect(delays).toEqual([...Array(6).fill(3000), ...Array(9).fill(5000), ...Array(3).fill(10000)])
  })

  it('counts a local finish once, not twice', () => {
    const members = [{ openid: 'me', status: 1 }, { openid: 'b', status: 2 }]
    expect(finishedCount(members, 'me', true)).toBe(2)
    expect(finishedCount([{ openid: 'me', status: 2 }, { openid: 'b', status: 2 }], 'me', true)).toBe(2)
    expect(finishedCount(members, 'me', false)).toBe(1)
    expect([progressPercent(2, 3), progressPercent(5, 3), progressPercent(1, 0)]).toEqual([67, 100, 0])
  })

  it.each([
    [{ rank: 1, status: 2 }, true, '冠军 🏆'],
    [{ rank: 3, status: 2 }, true, '第 3 名'],
    [{ rank: 0, status: 3 }, true, '未完成'],
    [{ rank: 0, status: 1 }, false, '结算中'],
    [undefined, true, '未上榜'],
  ])('own place %#', (own, settled, text) => expect(ownPlace(own, settled)).toBe(text))

  it.each([
    [{ status: 2, finish_ts: 125400 }, '完赛 · 2分05秒'],
    [{ status: 2 }, '完赛'],
    [{ status: 3 }, '未完成'],
    [{ status: 1 }, '进行中'],
    [{ status: 0 }, '已报名'],
  ])('row status %j', (member, text) => expect(rowStatus(member)).toBe(text))
})

describe('finish frame', () => {
  it('lists the trades oldest first with plain dates and rounds the rate', () => {
    const transactions: Transaction[] = [
      { date: '2024-01-05', price: 11, shares: 300, action: '卖出', lastprice: 10, ratio: 1 },
      { date: '2024-01-03', price: 10, shares: 300, action: '买入', ratio: 0.25 },
    ]
    expect(finishFrame({ openid: 'me', totalReturnRate: '1.234', startedAt: 1000, now: 61000, transactions, lastDate: '2024-01-08' })).toEqual({
      type: 'finish', openid: 'me', final_rate: 1.23, finish_ts: 60000, trade_count: 2,
      trades: [{ action: 'buy', date: '20240103', shares: 300 }, { action: 'sell', date: '20240105', shares: 300 }],
      last_date: '20240108',
    })
  })
})

describe('race chat and players', () => {
  it.each([
    [{ type: 'danmaku', senderNick: '乙', text: '加油！' }, '乙：加油！'],
    [{ type: 'danmaku', text: '冲呀！' }, '对手：冲呀！'],
    [{ type: 'danmaku', text: '' }, ''],
    [{ type: 'gift', icon: '🌹', name: '玫瑰', points: 10 }, '对手 送来 🌹玫瑰（+10积分）'],
    [{ type: 'error' }, ''],
  ])('bubble %j', (frame, text) => expect(raceBubbleText(frame)).toBe(text))

  it('tags the own player, bots and others', () => {
    const players = readPlayers([{ openid: 'me', nickname: 'x' }, { openid: 'bot_1', nickname: '', isBot: true }, { openid: 'b', avatar_url: 'b.png' }], { openid: 'me', nickname: '我自己' }, 'tou.png')
    expect(players).toEqual([
      { openid: 'me', nickname: '我自己', avatar_url: 'tou.png', tag: '我' },
      { openid: 'bot_1', nickname: '选手', avatar_url: 'tou.png', tag: 'AI' },
      { openid: 'b', nickname: '选手', avatar_url: 'b.png', tag: '选手' },
    ])
  })
})
