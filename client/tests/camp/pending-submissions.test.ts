import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { storage } from '../../app/storage'
import { keepPending, readPending, retryPending, sendPending } from '../../common/camp/pending-submissions'
import { fakeService, type Answer } from '../app/fake-service'

beforeEach(() => storage.clear())
afterEach(() => vi.unstubAllGlobals())

const entry = (owner: string, dayNumber = 1) => ({ owner, body: { userid: owner, sessionId: 'camp_1', dayNumber, trainingMode: 'recognition', segments: [] } })

describe('kept day submissions', () => {
  it.each<[string, Answer, boolean, number]>([
    ['a saved day is dropped', { body: { code: 0, data: { isCampCompleted: false } } }, true, 0],
    ['a refusal of the service is dropped too', { body: { code: 1, message: '请先获取当日训练数据' } }, true, 0],
    ['no connection keeps it', new Error('offline'), false, 1],
    ['a status other than 200 keeps it', { status: 502, body: '' }, false, 1],
  ])('%s', async (_, answer, settled, left) => {
    fakeService(() => answer)
    keepPending(entry('u1'))
    expect(await sendPending(entry('u1'))).toBe(settled)
    expect(readPending()).toHaveLength(left)
  })

  it('asks for the completion data once the camp is complete', async () => {
    const { calls } = fakeService((call) => ({ body: { code: 0, data: { isCampCompleted: call.query.action === 'submit_training' } } }))
    keepPending(entry('u1', 7))
    await sendPending(entry('u1', 7))
    await vi.waitFor(() => expect(calls.map((c) => c.query.action)).toEqual(['submit_training', 'generate_completion_data']))
    expect(calls[1].body).toMatchObject({ userid: 'u1', sessionId: 'camp_1' })
  })

  it('a retry sends only the signed-in account\'s days, each once even when asked twice at once', async () => {
    const { calls } = fakeService(() => ({ body: { code: 0, data: {} } }))
    keepPending(entry('u1', 1))
    keepPending(entry('u1', 1))
    keepPending(entry('u1', 2))
    keepPending(entry('u2', 1))
    await Promise.all([retryPending('u1'), sendPending(entry('u1', 1))])
    expect(calls.map((c) => c.body?.dayNumber)).toEqual([1, 2])
    expect(readPending().map((p) => p.owner)).toEqual(['u2'])
  })

  it('a retry asked while a send fails sends the day again after it', async () => {
    let failed = false
    const { calls } = fakeService(() => (failed ? { body: { code: 0, data: {} } } : ((failed = true), new Error('offline'))))
    keepPending(entry('u1'))
    const first = sendPending(entry('u1'))
    await retryPending('u1')
    expect(await first).toBe(false)
    expect(calls).toHaveLength(2)
    expect(readPending()).toEqual([])
  })
})
