// Storage keys the results engine reads and writes, and what it tells the application.

import type { UserRecord } from './record-types'

export const KEYS = {
  results: 'results',
  allResults: 'allResults',
  uploadQueue: 'uploadQueue',
  selectedTargets: 'selectedTargets',
  userInfo: 'userInfo',
  user2Info: 'user2Info',
  user2Results: 'user2_results',
} as const

// Wired to the App by its owner; every member is optional, as a missing hook is skipped.
export interface ResultsHooks {
  // The record book changed (the synchronisation schedules its upload).
  onAllResultsChanged?(): void
  // The stored user record changed.
  onUserInfoChanged?(): void
  // Make this the application's in-memory user record.
  setUserInfo?(user: UserRecord): void
}
