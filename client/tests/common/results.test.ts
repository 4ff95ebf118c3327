import { beforeEach, describe, expect, it } from 'vitest'
import { storage } from '../../app/storage'
import type { GoalRecord, Transaction } from '../../common/record-types'
import type { FinishedRun } from '../../common/result-record'
import { CResults, bot_CResults, pkCResults, saveresults } from '../../common/results'
import { updateTW } from '../../common/wealth'
import { barsFromCloses } from './bars'

const goals: GoalRecord[] = [{ title: '绝对收益', name: 'totalReturnRate', value: '5' }]

function finishedRun(): FinishedRun {
  const transactions: Transaction[] = [
    { date: '20240104', price: 11, shares: 10000, action: '卖出', lastprice: 10, ratio: 1 },
    { date: '20240101', price: 10, shares: 10000, action: '买入', ratio: 1 },
  ]
  return {
    stockName: '平安银行',
    stockCode: '000001.SZ',
    startDate: '20240101',
    endDate: '20240104',
    newstartDate: '20230705',
    TtrainingData: barsFromCloses([10, 12, 9, 11]),
    totalReturnRate: 10,
    netAssetValue: '110000.00',
    totalInvestment: 100000,
    transactions,
  }
}

function counter(): { hooks: { onAllResultsChanged(): void; onUserInfoChanged(): void }; calls: string[] } {
  const calls: string[] = []
  return {
    calls,
    hooks: { onAllResultsChanged: () => calls.push('allResults'), onUserInfoChanged: () => calls.push('userInfo') },
  }
}

const now = new Date(2024, 0, 4, 15, 0, 0)

beforeEach(() => storage.clear())

describe('the record of a finished training run', () => {
  it('is kept as the last result, filed under today, queued and announced', () => {
    storage.set('selectedTargets', goals)
    storage.set('userInfo', { openid: 'u1', wealth: 10 })
    storage.set('uploadQueue', { u1: [{ session_id: 'older', openid: 'u1' }], u2: [{ session_id: 'other', openid: 'u2' }] })
    const { hooks, calls } = counter()
    const record = CResults(finishedRun(), hooks, now)
    expect(Object.keys(record)).toEqual([
      'selectedTargets', 'session_id', 'openid', 'newstartDate', 'startDate', 'endDate', 'stockName', 'stockCode',
      'totalReturnRate', 'netAssetValue', 'totalInvestment', 'winRate', 'profitLossRatio', 'tradeCount', 'trainingDays',
      'maxDrawdown', 'priceChange', 'priceAmplitude', 'holdReturnRate', 'transactions',
    ])
    expect(record).toMatchObject({
      selectedTargets: goals,
      openid: 'u1',
      winRate: '100.00',
      profitLossRatio: '全胜',
      tradeCount: 2,
      trainingDays: 4,
      maxDrawdown: '25.00',
      priceChange: '10.00',
    })
    expect(record.session_id).toMatch(new RegExp(`^${Math.floor(now.getTime() / 1000)}-[0-9a-z]{5}$`))
    expect(storage.get('results')).toEqual(record)
    expect(storage.get('allResults')).toEqual({ '20240104': [record] })
    expect(storage.get('uploadQueue')).toEqual({ u1: [{ session_id: 'older', openid: 'u1' }, record], u2: [{ session_id: 'other', openid: 'u2' }] })
    expect(calls).toEqual(['allResults'])
  })

  it('signed out and without goals: no openid field, goals as the empty text', () => {
    const record = CResults(finishedRun(), {}, now)
    expect(record.selectedTargets).toBe('')
    expect('openid' in record).toBe(false)
    expect(storage.get('uploadQueue')).toEqual({ '': [record] })
  })

  it('filing applies the retention rule', () => {
    storage.set('allResults', { '20200101': [{ session_id: 'old' }], '20240103': [{ session_id: 'kept' }] })
    CResults(finishedRun(), {}, now)
    expect(Object.keys(storage.get('allResults'))).toEqual(['20240103', '20240104'])
  })
})

describe('battle records', () => {
  it('the own side carries pkid after the goals, is filed but not queued', () => {
    storage.set('selectedTargets', goals)
    storage.set('allResults', { '20200101': [{ session_id: 'old' }] })
    const { hooks, calls } = counter()
    const record = pkCResults({ ...finishedRun(), pkid: 'pk7' }, hooks, now)
    expect(Object.keys(record).slice(0, 3)).toEqual(['selectedTargets', 'pkid', 'session_id'])
    expect(Object.keys(storage.get('allResults'))).toEqual(['20200101', '20240104'])
    expect(storage.get('uploadQueue')).toBe('')
    expect(calls).toEqual(['allResults'])
  })

  it('the opponent’s side is only kept under user2_results', () => {
    storage.set('user2Info', { openid: 'bot_3' })
    const run = finishedRun()
    const record = bot_CResults(
      {
        ...run,
        pkRate: 10,
        pknetAssetValue: '110000.00',
        pktotalInvestment: 100000,
        pktransactions: run.transactions,
      },
      now,
    )
    expect(record).toMatchObject({ openid: 'bot_3', totalReturnRate: 10, maxDrawdown: '25.00', profitLossRatio: '全胜' })
    expect(storage.get('user2_results')).toEqual(record)
    expect(storage.get('allResults')).toBe('')
    expect(storage.get('results')).toBe('')
  })
})

describe('filing the last result again after a sign-in', () => {
  const noWait = async (): Promise<void> => {}

  it('puts the user id on the record made while signed out, without a second copy', async () => {
    const record = CResults(finishedRun(), {}, now)
    storage.set('userInfo', { openid: 'u1' })
    const { hooks, calls } = counter()
    expect(await saveresults(hooks, { sleep: noWait, now })).toBe(true)
    const filed = storage.get('allResults')['20240104']
    expect(filed).toHaveLength(1)
    expect(filed[0]).toMatchObject({ session_id: record.session_id, openid: 'u1' })
    expect(Object.keys(filed[0]).indexOf('openid')).toBe(Object.keys(filed[0]).indexOf('session_id') + 1)
    expect(calls).toEqual(['allResults'])
  })

  it('appends the record when the service’s book replaced the local one', async () => {
    CResults(finishedRun(), {}, now)
    storage.set('allResults', { '20231201': [{ session_id: 'remote', openid: 'u1' }] })
    storage.set('userInfo', { openid: 'u1' })
    const waits: number[] = []
    await saveresults({}, { sleep: async (ms) => void waits.push(ms), now })
    expect(waits).toEqual([])
    expect(storage.get('allResults')['20240104'][0].openid).toBe('u1')
  })

  it('gives up waiting for the book after 500 ms', async () => {
    storage.set('results', { ...finishedRun(), session_id: 's1' })
    const waits: number[] = []
    expect(await saveresults({}, { sleep: async (ms) => void waits.push(ms), now })).toBe(true)
    expect(waits).toEqual([100, 100, 100, 100, 100])
  })

  it('without a last result nothing is filed', async () => {
    expect(await saveresults({}, { sleep: noWait, now })).toBe(false)
    expect(storage.get('allResults')).toBe('')
  })
})

describe('wealth and training count', () => {
  it.each([
    ['wealth 0 counts as 10', { openid: 'u1', wealth: 0, trainCount: 4 }, '101000.00', 100000, { wealth: 1010, trainCount: 5 }],
    ['wealth kept as text', { wealth: '500.5', trainCount: '2' }, 99000, 100000, { wealth: -499.5, trainCount: 3 }],
    ['no user record', '', 101000, 100000, { wealth: 1010, trainCount: 1 }],
  ])('%s', (_, user, net, investment, expected) => {
    if (user !== '') storage.set('userInfo', user)
    const { hooks, calls } = counter()
    const given: unknown[] = []
    const updated = updateTW(net, investment, { ...hooks, setUserInfo: (u) => given.push(u) })
    expect(updated).toMatchObject(expected)
    expect(storage.get('userInfo')).toEqual(updated)
    expect(given).toEqual([updated])
    expect(calls).toEqual(['userInfo'])
  })
})
