// What the results engine tells the application.

import type { UserRecord } from './record-types'

// Wired to the App by its owner; every member is optional, as a missing hook is skipped.
export interface ResultsHooks {
  // The record book changed (the synchronisation schedules its upload).
  onAllResultsChanged?(): void
  // The stored user record changed.
  onUserInfoChanged?(): void
  // Make this the application's in-memory user record.
  setUserInfo?(user: UserRecord): void
}
