import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { storage } from '../../app/storage'
import {
  getResults,
  getResultsIncremental,
  parseBookText,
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
  it('stops at a failing record and puts it and the rest behind records queued meanwhile', async () => {
    storage.set('uploadQueue', [rec('A'), rec('B'), rec('C')])
    const sent: string[] = []
    fakeService((call: Call) => {
      const id = JSON.parse(call.body!.result as string).session_id
      sent.push(id)
      if (id === 'A') storage.set('uploadQueue', [...storage.get('uploadQueue'), rec('D')])
      return { body: { status: id === 'B' ? 'error' : 'success' } }
    })
    await uploadResultsIncremental(user)
    expect(sent).toEqual(['A', 'B'])
    expect(storage.get('uploadQueue').map((r: { session_id: string }) => r.session_id)).toEqual(['D', 'B', 'C'])
  })

  it('sends nothing while signed out', async () => {
    storage.set('uploadQueue', [rec('A')])
    const { calls } = fakeService(() => ({ body: { status: 'success' } }))
    await uploadResultsIncremental({ openid: '' } as UserInfo)
    expect(calls).toHaveLength(0)
    expect(storage.get('uploadQueue')).toHaveLength(1)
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
