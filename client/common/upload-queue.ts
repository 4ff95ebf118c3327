// Records waiting for the queued upload ("uploadQueue"), kept per account: each record waits under
// the openid of the user it was made under ("" for a run made signed out), so that it only ever
// reaches its own account, whoever signs in on this machine next.

import { storage } from '../app/storage'
import { KEYS } from './result-keys'

// Records as stored: the results engine's, or older ones of any shape.
type QueuedRecord = Record<string, any>
export type UploadQueue = Record<string, QueuedRecord[]>

/** The account a record was made under; "" when nobody was signed in. */
export const ownerOf = (record: unknown): string => {
  const openid = (record as { openid?: unknown } | null)?.openid
  return typeof openid === 'string' ? openid : ''
}

function groupByOwner(records: readonly QueuedRecord[]): UploadQueue {
  const queue: UploadQueue = {}
  for (const record of records) (queue[ownerOf(record)] ??= []).push(record)
  return queue
}

/** The stored queue; a plain list, as older versions kept it, is sorted by each record's owner. */
export function readUploadQueue(): UploadQueue {
  const stored: unknown = storage.get(KEYS.uploadQueue)
  if (Array.isArray(stored)) return groupByOwner(stored.filter((r) => r !== null && typeof r === 'object'))
  if (stored === null || typeof stored !== 'object') return {}
  const queue: UploadQueue = {}
  for (const [owner, records] of Object.entries(stored)) if (Array.isArray(records) && records.length > 0) queue[owner] = records
  return queue
}

function storeQueue(queue: UploadQueue): void {
  const kept = Object.fromEntries(Object.entries(queue).filter(([, records]) => records.length > 0))
  storage.set(KEYS.uploadQueue, kept)
}

export const queuedFor = (owner: string): QueuedRecord[] => readUploadQueue()[owner] ?? []

/** Appends to the owner's queue; a record already waiting there (same session id) is not added twice. */
export function queueRecords(owner: string, records: readonly QueuedRecord[]): void {
  const queue = readUploadQueue()
  const list = [...(queue[owner] ?? [])]
  const waiting = new Set(list.map((r) => r?.session_id).filter(Boolean))
  for (const record of records) {
    if (record?.session_id && waiting.has(record.session_id)) continue
    list.push(record)
    if (record?.session_id) waiting.add(record.session_id)
  }
  storeQueue({ ...queue, [owner]: list })
}

/** Removes the owner's queue and yields it; the other accounts' queues stay. */
export function takeQueued(owner: string): QueuedRecord[] {
  const queue = readUploadQueue()
  const taken = queue[owner] ?? []
  if (taken.length === 0) return taken
  delete queue[owner]
  storeQueue(queue)
  return taken
}
