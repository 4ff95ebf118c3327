// Day submissions waiting to reach the service. A submission is kept until the service has answered
// it, so one that failed to send is sent again later instead of being lost; each waits under the
// account it was made by and only that account sends it.
import { storage } from '../../app/storage'
import { campAction, campSucceeded } from './camp-calls'

export const PENDING_KEY = 'campPendingSubmissions'

export interface PendingSubmission {
  owner: string
  body: Record<string, unknown> & { sessionId: string; dayNumber: number }
}

const sameDay = (a: PendingSubmission, b: PendingSubmission): boolean =>
  a.owner === b.owner && a.body.sessionId === b.body.sessionId && a.body.dayNumber === b.body.dayNumber

export function readPending(): PendingSubmission[] {
  const stored: unknown = storage.get(PENDING_KEY)
  return Array.isArray(stored) ? stored.filter((p) => p && typeof p === 'object' && p.body && typeof p.owner === 'string') : []
}

/** Keeps the submission; a newer one of the same day replaces the older. */
export function keepPending(entry: PendingSubmission): void {
  storage.set(PENDING_KEY, [...readPending().filter((p) => !sameDay(p, entry)), entry])
}

export function dropPending(entry: PendingSubmission): void {
  const left = readPending().filter((p) => !sameDay(p, entry))
  if (left.length) storage.set(PENDING_KEY, left)
  else storage.remove(PENDING_KEY)
}

const entryKey = (e: PendingSubmission): string => JSON.stringify([e.owner, e.body.sessionId, e.body.dayNumber])
// Sends under way: a page that asks again waits for the same one instead of sending twice.
const sending = new Map<string, Promise<boolean>>()

/** Sends one kept submission; true once the service answered (any answer settles it), false when it must wait. */
export function sendPending(entry: PendingSubmission): Promise<boolean> {
  const key = entryKey(entry)
  const running = sending.get(key)
  if (running) return running
  const sent = send(entry).finally(() => sending.delete(key))
  sending.set(key, sent)
  return sent
}

async function send(entry: PendingSubmission): Promise<boolean> {
  let answer
  try {
    answer = await campAction('submit_training', entry.body)
  } catch (error) {
    console.error('提交训练结果失败，稍后重试:', error)
    return false
  }
  dropPending(entry)
  if (!campSucceeded(answer)) {
    console.error('提交训练结果失败:', answer.message)
    return true
  }
  if (answer.data?.isCampCompleted === true) {
    campAction('generate_completion_data', { userid: entry.body.userid, sessionId: entry.body.sessionId })
      .then((reply) => console.log('生成结业数据:', reply?.code))
      .catch((error) => console.error('生成结业数据失败:', error))
  }
  return true
}

/** Sends whatever the account still has waiting, one after the other, once the sends under way have ended. */
export async function retryPending(owner: string): Promise<void> {
  await Promise.allSettled([...sending.values()])
  for (const entry of readPending().filter((p) => p.owner === owner)) await sendPending(entry)
}
