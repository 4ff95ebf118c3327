// The record the summary shows, and the wealth update it makes once per finished run.
import { resultsHooks } from '../../app/app'
import { storage } from '../../app/storage'
import type { ResultRecord } from '../../common/record-types'
import { updateTW } from '../../common/wealth'

// The session whose run was last added to the wealth figure: a summary opened again for the
// same record (the client reloaded on the summary page) must not count the run twice.
const COUNTED_KEY = 'wealthCountedSession'

export function readLastResult(): ResultRecord | null {
  const stored = storage.get('results')
  return stored && typeof stored === 'object' && !Array.isArray(stored) ? (stored as ResultRecord) : null
}

/** Adds the run to the user's wealth and training count, once per record. */
export function countRun(record: ResultRecord): void {
  if (record.session_id && storage.get(COUNTED_KEY) === record.session_id) return
  updateTW(record.netAssetValue, record.totalInvestment, resultsHooks)
  if (record.session_id) storage.set(COUNTED_KEY, record.session_id)
}
