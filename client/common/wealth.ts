// The user's running wealth figure and training count, moved once per finished run.

import { storage } from '../app/storage'
import { round2, toNumber } from './numbers'
import type { UserRecord } from './record-types'
import { KEYS } from './result-keys'
import type { ResultsHooks } from './results-hooks'

// New users start from a wealth of 10; a stored 0 counts as that start too.
const START_WEALTH = 10

export function userAfterRun(user: unknown, netAssetValue: unknown, totalInvestment: unknown): UserRecord {
  const base: UserRecord =
    user !== null && typeof user === 'object' && !Array.isArray(user)
      ? { ...(user as UserRecord) }
      : { wealth: START_WEALTH, trainCount: 0 }
  const wealth = toNumber(base.wealth) || START_WEALTH
  base.wealth = round2(wealth + (toNumber(netAssetValue) - toNumber(totalInvestment)))
  base.trainCount = toNumber(base.trainCount) + 1
  return base
}

export function updateTW(netAssetValue: unknown, totalInvestment: unknown, hooks: ResultsHooks = {}): UserRecord {
  const user = userAfterRun(storage.get(KEYS.userInfo), netAssetValue, totalInvestment)
  hooks.setUserInfo?.(user)
  storage.set(KEYS.userInfo, user)
  hooks.onUserInfoChanged?.()
  return user
}
