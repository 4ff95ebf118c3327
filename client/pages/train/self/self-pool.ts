// The self page's pool as kept in the user record; every change is stored and reported to the App.
import { app } from '../../../app/app'
import { currentUser } from '../../../app/login-actions'
import { storage } from '../../../app/storage'
import { isLoggedIn } from '../../../app/user'
import { readPool, type PoolEntry } from '../../../common/stock-pool'

export function loadPool(): PoolEntry[] {
  return readPool(currentUser().stocks)
}

export function savePool(pool: readonly PoolEntry[]): void {
  const user = { ...currentUser(), stocks: pool.map((s) => ({ ...s })) }
  storage.set('userInfo', user)
  if (isLoggedIn(user)) app.userInfo = user
  app.onUserInfoChanged()
}
