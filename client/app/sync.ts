// The record book, the user record and the settings mirrored on the service: delayed uploads per
// kind of data, whole-book upload and download, queued records and incremental download.
import { ownerOf, queuedFor, queueRecords, takeQueued } from '../common/upload-queue'
import { requestPostJSON } from './request'
import { storage } from './storage'
import { isLoggedIn, type UserInfo } from './user'

type ResultRecord = Record<string, any>
export type RecordBook = Record<string, ResultRecord[]>

export type DataKind = 'userInfo' | 'allResults' | 'settings'
export const UPLOAD_DELAY_MS = 3000
const BOOK_PATH = 'new_allResults.php'

/** A date whose value is a single record gets a one-element list. */
export function wrapBook(book: unknown): RecordBook {
  const wrapped: RecordBook = {}
  if (!book || typeof book !== 'object' || Array.isArray(book)) return wrapped
  for (const [date, value] of Object.entries(book)) wrapped[date] = Array.isArray(value) ? value : [value]
  return wrapped
}

/** The book in JSON text as the service sends it; blank or broken text is an empty book. */
export function parseBookText(text: unknown): RecordBook {
  if (typeof text !== 'string' || !text.trim()) return {}
  try {
    return wrapBook(JSON.parse(text))
  } catch {
    return {}
  }
}

function storedUser(): UserInfo | null {
  const user = storage.get('userInfo')
  return isLoggedIn(user) ? user : null
}

export class UploadScheduler {
  readonly dataDirtyFlags: Record<DataKind, boolean> = { userInfo: false, allResults: false, settings: false }
  readonly uploadTimers: Record<DataKind, ReturnType<typeof setTimeout> | null> = {
    userInfo: null,
    allResults: null,
    settings: null,
  }

  markDataDirty(kind: DataKind): void {
    this.dataDirtyFlags[kind] = true
  }

  /** One upload per burst of changes: `delay` ms after the last one. */
  scheduleUpload(kind: DataKind, action: () => unknown, delay = UPLOAD_DELAY_MS): void {
    this.markDataDirty(kind)
    this.cancel(kind)
    this.uploadTimers[kind] = setTimeout(() => {
      this.uploadTimers[kind] = null
      try {
        const result = action()
        if (result instanceof Promise) result.catch((error) => console.error(`上传 ${kind} 失败`, error))
      } finally {
        this.dataDirtyFlags[kind] = false
      }
    }, delay)
  }

  cancel(kind: DataKind): void {
    const timer = this.uploadTimers[kind]
    if (timer !== null) clearTimeout(timer)
    this.uploadTimers[kind] = null
  }

  /** Uploads at once whatever waits, when a user is signed in; otherwise keeps the flags. */
  flush(actions: Record<DataKind, (user: UserInfo) => unknown>): void {
    for (const kind of Object.keys(this.uploadTimers) as DataKind[]) this.cancel(kind)
    const user = storedUser()
    if (!user) return
    for (const kind of ['userInfo', 'allResults', 'settings'] as DataKind[]) {
      if (!this.dataDirtyFlags[kind]) continue
      this.dataDirtyFlags[kind] = false
      Promise.resolve()
        .then(() => actions[kind](user))
        .catch((error) => console.error(`上传 ${kind} 失败`, error))
    }
  }
}

/**
 * The book as an account may send it: its own records, and those naming nobody (older books read
 * back from the service hold such records as its own). Another account's records never leave.
 */
export function bookFor(openid: string, book: RecordBook): RecordBook {
  return recordsOf(book, (owner) => owner === openid || owner === '')
}

function recordsOf(book: RecordBook, keep: (owner: string) => boolean): RecordBook {
  const kept: RecordBook = {}
  for (const [date, records] of Object.entries(book)) {
    const own = records.filter((record) => keep(ownerOf(record)))
    if (own.length > 0) kept[date] = own
  }
  return kept
}

/** Sends the whole local book; the answer is not read. */
export function uploadallResults(): Promise<unknown> {
  const user = storedUser()
  if (!user) return Promise.resolve()
  const book = bookFor(user.openid, wrapBook(storage.get('allResults')))
  return requestPostJSON({ url: BOOK_PATH, data: { action: 'save', openid: user.openid, allResults: JSON.stringify(book) } })
}

/**
 * A user signs in: the local book keeps only their own records until the service's copy replaces
 * it. Records made signed out or under another account wait in their own queues (see upload-queue).
 */
export function keepOwnRecords(openid: string): void {
  storage.set('allResults', recordsOf(wrapBook(storage.get('allResults')), (owner) => owner === openid))
}

/**
 * Runs made while nobody was signed in belong to no account: they join the signed-in user's queue,
 * under their id, only when the user says they are theirs (`ask` yields the answer).
 */
export async function claimSignedOutRecords(user: UserInfo, ask: (count: number) => Promise<boolean>): Promise<void> {
  const waiting = queuedFor('')
  if (waiting.length === 0 || !(await ask(waiting.length))) return
  queueRecords(user.openid, takeQueued('').map((record) => ({ ...record, openid: user.openid })))
}

/** Replaces the local book with the service's copy; any failure leaves it unchanged. */
export async function getResults(user: UserInfo | null = storedUser()): Promise<boolean> {
  if (!isLoggedIn(user)) return false
  try {
    const answer = await requestPostJSON({ url: BOOK_PATH, data: { action: 'read', openid: user.openid } })
    if (answer?.status !== 'success') return false
    storage.set('allResults', parseBookText(answer.allResults ?? ''))
    return true
  } catch (error) {
    console.error('下载训练记录失败', error)
    return false
  }
}

/** Adds one record to the service's book (a record it holds already is kept once); false on failure. */
export async function appendResult(user: UserInfo, record: unknown): Promise<boolean> {
  try {
    const answer = await requestPostJSON({
      url: BOOK_PATH,
      data: { action: 'append', openid: user.openid, userid: user.userid ?? '', result: JSON.stringify(record) },
    })
    return answer?.status === 'success'
  } catch (error) {
    console.error('上传训练记录失败', error)
    return false
  }
}

/** Sends the user's queued records one at a time; unsent ones go back to the end of their queue. */
export async function uploadResultsIncremental(user: UserInfo | null = storedUser()): Promise<void> {
  if (!isLoggedIn(user)) return
  const queued = takeQueued(user.openid)
  for (let i = 0; i < queued.length; i++) {
    const sent = await appendResult(user, queued[i])
    if (!sent) {
      queueRecords(user.openid, queued.slice(i))
      return
    }
  }
}

/** Adds the service's records that the local book lacks. */
export async function getResultsIncremental(user: UserInfo | null = storedUser()): Promise<void> {
  if (!isLoggedIn(user)) return
  const ids = Object.values(wrapBook(storage.get('allResults')))
    .flat()
    .map((record) => record?.session_id)
    .filter((id): id is string => typeof id === 'string' && id !== '')
  if (ids.length === 0) {
    await getResults(user)
    return
  }
  let answer
  try {
    answer = await requestPostJSON({
      url: BOOK_PATH,
      data: { action: 'read_incremental', openid: user.openid, userid: user.userid ?? '', existing_ids: JSON.stringify(ids) },
    })
  } catch {
    await getResults(user)
    return
  }
  if (answer?.status !== 'success') return
  let incoming: ResultRecord[] = []
  try {
    const parsed = JSON.parse(answer.new_results || '[]')
    if (Array.isArray(parsed)) incoming = parsed
  } catch {
    return
  }
  const book = wrapBook(storage.get('allResults'))
  for (const record of incoming) {
    const day = record?.startDate || record?.newstartDate
    if (!day) continue
    const list = (book[day] ??= [])
    if (!list.some((r) => r?.session_id === record.session_id)) list.push(record)
  }
  storage.set('allResults', book)
}
