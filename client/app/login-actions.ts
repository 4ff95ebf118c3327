// What the pages call to log in and out.
import { app } from './app'
import { login, logout } from './session'
import { storage } from './storage'
import { hideLoading, showModal, showToast } from './ui'
import { defaultUser, isLoggedIn, normalizeAvatar, type UserInfo } from './user'

/** Runs the login; yields the signed-in user, or null when it failed (after a toast). */
export async function handleLoginTap(): Promise<UserInfo | null> {
  try {
    const user = await login()
    app.updateUserInfo(user)
    hideLoading()
    return user
  } catch (error) {
    hideLoading()
    console.error('登录失败：', error)
    showToast({ title: error instanceof Error ? error.message : '登录失败', icon: 'none', duration: 2000 })
    return null
  }
}

export function handleLogout() {
  return logout(app.userInfo, (user) => (app.userInfo = user))
}

/** The App's user when signed in, else the stored one, else a copy of the default record. */
export function currentUser(): UserInfo {
  if (isLoggedIn(app.userInfo)) return app.userInfo
  const stored = storage.get('userInfo')
  return isLoggedIn(stored) ? normalizeAvatar(stored) : defaultUser()
}

/** Asks a signed-out user to log in first; true once someone is signed in. A failed login asks again. */
export async function ensureSignedIn(content: string): Promise<boolean> {
  while (!isLoggedIn(currentUser())) {
    const answer = await showModal({ title: '提示', content, confirmText: '微信登录', cancelText: '暂不登录' })
    if (!answer.confirm) return false
    if (await handleLoginTap()) return true
    showToast({ title: '登录失败，请重试', duration: 2000 })
  }
  return true
}
