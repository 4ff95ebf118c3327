import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { storage } from '../../app/storage'
import { queueRecords } from '../../common/upload-queue'
import {
  claimSignedOutRecords,
  getResults,
  getResultsIncremental,
  keepOwnRecords,
  parseBookText,
  uploadallResults,
  uploadResultsIncremental,
  UploadScheduler,
  wrapBook,
} from '../../app/sync'
import type { UserInfo } from '../../app/user'
import { fakeService, type Call } from './fake-service'

const user = { openid: 'o1', userid: 'k_1', session_token: 't' } as UserInfo
const rec = (id: string, startDate = '20250102') => ({ session_id: id, startDate })

beforeEach(() => storage.clear())
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

describe('delayed uploads', () => {
  it('a burst of changes gives one upload 3 s after the last', () => {
    vi.useFakeTimers()
    const uploads = new UploadScheduler()
    const upload = vi.fn()
    uploads.scheduleUpload('allResults', upload)
    vi.advanceTimersByTime(1000)
    uploads.scheduleUpload('allResults', upload)
    vi.advanceTimersByTime(1000)
    uploads.scheduleUpload('allResults', upload)
    vi.advanceTimersByTime(2999)
    expect(upload).not.toHaveBeenCalled()
    expect(uploads.dataDirtyFlags.allResults).toBe(true)
    vi.advanceTimersByTime(1)
    expect(upload).toHaveBeenCalledTimes(1)
    expect(uploads.dataDirtyFlags.allResults).toBe(false)
  })

  it('a flush uploads at once and cancels the timer; signed out it keeps the flags', async () => {
    vi.useFakeTimers()
    const uploads = new UploadScheduler()
    const timed = vi.fn()
    const actions = { userInfo: vi.fn(), allResults: vi.fn(), settings: vi.fn() }
    uploads.scheduleUpload('allResults', timed)
    uploads.markDataDirty('settings')
    uploads.flush(actions)
    expect(uploads.dataDirtyFlags).toEqual({ userInfo: false, allResults: true, settings: true })

    storage.set('userInfo', user)
    uploads.scheduleUpload('allResults', timed)
    vi.advanceTimersByTime(1000)
    uploads.flush(actions)
    await vi.runAllTimersAsync()
    expect(timed).not.toHaveBeenCalled()
    expect(actions.allResults).toHaveBeenCalledTimes(1)
    expect(actions.settings).toHaveBeenCalledTimes(1)
    expect(actions.userInfo).not.toHaveBeenCalled()
    expect(uploads.dataDirtyFlags).toEqual({ userInfo: false, allResults: false, settings: false })
  })
})

describe('record book text', () => {
  it.each([
    ['   ', {}],
    ['', {}],
    ['{not json', {}],
    ['[1,2]', {}],
    ['{"20250101":{"session_id":"a"}}', { '20250101': [{ session_id: 'a' }] }],
  ])('%j', (text, book) => {
    expect(parseBookText(text)).toEqual(book)
  })

  it('wraps single records into lists', () => {
    expect(wrapBook({ a: [1], b: { x: 1 } })).toEqual({ a: [1], b: [{ x: 1 }] })
  })

  it('a successful read replaces the local book; a failed one leaves it', async () => {
    storage.set('allResults', { '20250101': [rec('local')] })
    fakeService(() => ({ status: 500, body: {} }))
    expect(await getResults(user)).toBe(false)
    expect(storage.get('allResults')).toEqual({ '20250101': [rec('local')] })
    fakeService(() => ({ body: { status: 'success', allResults: '   ' } }))
    expect(await getResults(user)).toBe(true)
    expect(storage.get('allResults')).toEqual({})
  })
})

describe('queued records', () => {
  const own = (id: string, openid = 'o1') => ({ ...rec(id), openid })

  it('stops at a failing record and puts it and the rest behind records queued meanwhile', async () => {
    storage.set('uploadQueue', { o1: [own('A'), own('B'), own('C')] })
    const sent: string[] = []
    fakeService((call: Call) => {
      const id = JSON.parse(call.body!.result as string).session_id
      sent.push(id)
      if (id === 'A') queueRecords('o1', [own('D')])
      return { body: { status: id === 'B' ? 'error' : 'success' } }
    })
    await uploadResultsIncremental(user)
    expect(sent).toEqual(['A', 'B'])
    expect(storage.get('uploadQueue').o1.map((r: { session_id: string }) => r.session_id)).toEqual(['D', 'B', 'C'])
  })

  it('sends only the records made under the signed-in account; the others wait for their owners', async () => {
    // A plain list, as older versions kept the queue, is sorted by each record's own openid.
    storage.set('uploadQueue', [own('a1'), own('b1', 'o2'), own('n1', ''), rec('n2'), own('a2')])
    const { calls } = fakeService(() => ({ body: { status: 'success' } }))
    await uploadResultsIncremental(user)
    expect(calls.map((c) => [c.body!.openid, JSON.parse(c.body!.result as string).session_id])).toEqual([
      ['o1', 'a1'],
      ['o1', 'a2'],
    ])
    expect(storage.get('uploadQueue')).toEqual({ o2: [own('b1', 'o2')], '': [own('n1', ''), rec('n2')] })
  })

  it('sends nothing while signed out', async () => {
    storage.set('uploadQueue', { '': [rec('A')] })
    const { calls } = fakeService(() => ({ body: { status: 'success' } }))
    await uploadResultsIncremental({ openid: '' } as UserInfo)
    expect(calls).toHaveLength(0)
    expect(storage.get('uploadQueue')).toEqual({ '': [rec('A')] })
  })

  it.each([
    ['declined: they stay, naming nobody', false, { '': [rec('n1')], o1: [own('a1')] }],
    ['accepted: they join the queue under the user’s id', true, { o1: [own('a1'), own('n1')] }],
  ])('runs made signed out are asked about at a login, %s', async (_, answer, queue) => {
    storage.set('uploadQueue', { '': [rec('n1')], o1: [own('a1')] })
    const ask = vi.fn(async () => answer)
    await claimSignedOutRecords(user, ask)
    expect(ask).toHaveBeenCalledWith(1)
    expect(storage.get('uploadQueue')).toEqual(queue)
  })

  it('nobody is asked when no run was made signed out', async () => {
    storage.set('uploadQueue', { o2: [own('b1', 'o2')] })
    const ask = vi.fn(async () => true)
    await claimSignedOutRecords(user, ask)
    expect(ask).not.toHaveBeenCalled()
  })
})

describe('the local book and its account', () => {
  const book = {
    '20250101': [{ session_id: 'a', openid: 'o1' }, { session_id: 'b', openid: 'o2' }],
    '20250102': [{ session_id: 'n' }, { session_id: 'e', openid: '' }],
  }

  it('the whole-book upload carries the user’s records and those naming nobody, never another account’s', async () => {
    storage.set('userInfo', user)
    storage.set('allResults', book)
    const { calls } = fakeService(() => ({ body: { status: 'success' } }))
    await uploadallResults()
    expect(calls[0].body!.openid).toBe('o1')
    expect(JSON.parse(calls[0].body!.allResults as string)).toEqual({
      '20250101': [{ session_id: 'a', openid: 'o1' }],
      '20250102': [{ session_id: 'n' }, { session_id: 'e', openid: '' }],
    })
  })

  it('a user signing in keeps only their own records of the local book', () => {
    storage.set('allResults', book)
    keepOwnRecords('o2')
    expect(storage.get('allResults')).toEqual({ '20250101': [{ session_id: 'b', openid: 'o2' }] })
  })
})

describe('incremental download', () => {
  it('adds records the book lacks, by date, without doubles', async () => {
    storage.set('allResults', { '20250102': [rec('A')] })
    const { calls } = fakeService(() => ({
      body: {
        status: 'success',
        new_results: JSON.stringify([rec('A'), rec('A', '20250103'), { session_id: 'B', newstartDate: '20250104' }, { session_id: 'C' }]),
      },
    }))
    await getResultsIncremental(user)
    expect(JSON.parse(calls[0].body!.existing_ids as string)).toEqual(['A'])
    expect(storage.get('allResults')).toEqual({
      '20250102': [rec('A')],
      '20250103': [rec('A', '20250103')],
      '20250104': [{ session_id: 'B', newstartDate: '20250104' }],
    })
  })

  it('falls back to the whole book without ids or on a transport failure, not on another status', async () => {
    const { calls } = fakeService(() => ({ body: { status: 'success', allResults: '{"20250101":[]}' } }))
    await getResultsIncremental(user)
    expect(calls.map((c) => c.body!.action)).toEqual(['read'])

    storage.set('allResults', { '20250102': [rec('A')] })
    fakeService((call) => (call.body!.action === 'read_incremental' ? new TypeError('offline') : { body: { status: 'success', allResults: '{}' } }))
    await getResultsIncremental(user)
    expect(storage.get('allResults')).toEqual({})

    storage.set('allResults', { '20250102': [rec('A')] })
    fakeService(() => ({ body: { status: 'error' } }))
    await getResultsIncremental(user)
    expect(storage.get('allResults')).toEqual({ '20250102': [rec('A')] })
  })
})
