// The results engine's storage side: make the record of a finished run, keep it as the last
// result, file it in the record book, queue it for upload and tell the application.

import { storage } from '../app/storage'
import { ftime } from './dates'
import { bookHasOwner, fileRecord, refileWithOwner, toRecordBook, trimOldRecords } from './record-book'
import type { GoalRecord, RecordBook, ResultRecord } from './record-types'
import { makeResultRecord, opponentAsRun, type BattleRun, type FinishedRun, type OpponentRun } from './result-record'
import { KEYS } from './result-keys'
import type { ResultsHooks } from './results-hooks'
import { makeSessionId } from './session-id'
import { ownerOf, queueRecords } from './upload-queue'

function readTargets(): GoalRecord[] | '' {
  const targets = storage.get(KEYS.selectedTargets)
  return Array.isArray(targets) ? targets : ''
}

// The user id of a stored user record; absent when no record is stored.
function readOpenid(key: string): string | undefined {
  const user = storage.get(key)
  if (user === null || typeof user !== 'object') return undefined
  return user.openid === undefined || user.openid === null ? '' : String(user.openid)
}

export function readRecordBook(): RecordBook {
  return toRecordBook(storage.get(KEYS.allResults))
}

export function CResults(run: FinishedRun, hooks: ResultsHooks = {}, now: Date = new Date()): ResultRecord {
  const record = makeResultRecord(run, {
    selectedTargets: readTargets(),
    sessionId: makeSessionId(now.getTime()),
    openid: readOpenid(KEYS.userInfo),
  })
  storage.set(KEYS.results, record)
  storage.set(KEYS.allResults, trimOldRecords(fileRecord(readRecordBook(), ftime(now), record), now))
  queueRecords(ownerOf(record), [record])
  hooks.onAllResultsChanged?.()
  return record
}

// The user's side of a battle: filed like a training run, but neither trimmed nor queued.
export function pkCResults(run: BattleRun, hooks: ResultsHooks = {}, now: Date = new Date()): ResultRecord {
  const record = makeResultRecord(run, {
    selectedTargets: readTargets(),
    pkid: run.pkid,
    sessionId: makeSessionId(now.getTime()),
    openid: readOpenid(KEYS.userInfo),
  })
  storage.set(KEYS.results, record)
  storage.set(KEYS.allResults, fileRecord(readRecordBook(), ftime(now), record))
  hooks.onAllResultsChanged?.()
  return record
}

// The opponent's side of a battle: kept for the battle pages only.
export function bot_CResults(run: OpponentRun, now: Date = new Date()): ResultRecord {
  const record = makeResultRecord(opponentAsRun(run), {
    selectedTargets: readTargets(),
    sessionId: makeSessionId(now.getTime()),
    openid: readOpenid(KEYS.user2Info),
  })
  storage.set(KEYS.user2Results, record)
  return record
}

export interface SaveResultsOptions {
  sleep?: (ms: number) => Promise<void>
  now?: Date
}

const BOOK_POLL_MS = 100
const BOOK_WAIT_MS = 500

const sleepMs = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms))

// After a sign-in: files the last result again under the user's id. The sign-in replaces the
// local book with the service's copy, so wait (briefly) for that book before changing it.
export async function saveresults(hooks: ResultsHooks = {}, options: SaveResultsOptions = {}): Promise<boolean> {
  const sleep = options.sleep ?? sleepMs
  try {
    for (let waited = 0; waited < BOOK_WAIT_MS && !bookHasOwner(readRecordBook()); waited += BOOK_POLL_MS) {
      await sleep(BOOK_POLL_MS)
    }
    const last = storage.get(KEYS.results)
    if (last === null || typeof last !== 'object' || Array.isArray(last)) {
      console.warn('saveresults: no last result to file')
      return false
    }
    const record = withOpenid(last as ResultRecord, readOpenid(KEYS.userInfo) ?? '')
    const day = ftime(options.now ?? new Date())
    storage.set(KEYS.allResults, refileWithOwner(readRecordBook(), day, record))
    hooks.onAllResultsChanged?.()
    return true
  } catch (error) {
    console.error('saveresults failed:', error)
    return false
  }
}

// Keeps the stored field order: openid follows session_id.
function withOpenid(record: ResultRecord, openid: string): ResultRecord {
  if ('openid' in record) return { ...record, openid }
  const copy: Record<string, unknown> = {}
  for (const [field, value] of Object.entries(record)) {
    copy[field] = value
    if (field === 'session_id') copy.openid = openid
  }
  if (!('openid' in copy)) copy.openid = openid
  return copy as unknown as ResultRecord
}
