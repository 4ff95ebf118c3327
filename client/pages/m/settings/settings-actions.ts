// What the settings page does beyond its form: saving, clearing the cache, deleting the account.
import type { TrainingSettings } from '../../../chart/settings'
import { defaultSettings } from '../../../chart/settings'
import { app } from '../../../app/app'
import { reLaunch } from '../../../app/navigation'
import { requestPostJSON } from '../../../app/request'
import { uploadUserInfoToServer, updatesettings } from '../../../app/service-calls'
import { storage } from '../../../app/storage'
import { uploadallResults } from '../../../app/sync'
import { hideLoading, showLoading, showModal, showToast } from '../../../app/ui'
import { defaultUser, isLoggedIn, type UserInfo } from '../../../app/user'

export async function saveSettings(record: TrainingSettings): Promise<void> {
  storage.set('settings', record)
  try {
    const answer = await requestPostJSON({ url: 'new_setting.php', data: { ...record } })
    if (answer?.success === true) showToast({ title: '设置保存成功', icon: 'success', duration: 2000 })
    else showToast({ title: '保存失败，请重试', icon: 'none' })
  } catch {
    showToast({ title: '网络请求失败，请检查网络', icon: 'none' })
  }
}

/** Erases everything the client keeps: storage keys, local and session storage. */
function eraseStorage(): void {
  storage.clear()
  try {
    sessionStorage.clear()
  } catch {
    // no session storage: nothing to clear
  }
}

/**
 * Uploads the user, the whole record book and the settings, and waits for the book: the cache may
 * only be cleared once the records are safe on the service.
 */
async function uploadEverything(user: UserInfo): Promise<void> {
  await uploadUserInfoToServer(user)
  const answer = await uploadallResults()
  if ((answer as { status?: string } | undefined)?.status !== 'success') throw new Error('训练记录上传失败')
  void updatesettings(user)
}

export async function showClearCacheConfirm(): Promise<void> {
  const { confirm } = await showModal({
    title: '🧹 清除缓存',
    content: '将清除本地缓存数据，并恢复为默认配置。已训练的成绩会先上传服务器，不会丢失。\n\n清除完成后会自动返回首页。',
    confirmText: '清除',
    confirmColor: '#3c9cff',
    cancelText: '取消',
  })
  if (confirm) await handleClearCache()
}

export async function handleClearCache(): Promise<void> {
  showLoading({ title: '清除中...', mask: true })
  try {
    const user = storage.get('userInfo')
    if (isLoggedIn(user)) await uploadEverything(user)
    eraseStorage()
    const fresh = defaultUser()
    storage.set('userInfo', fresh)
    storage.set('settings', defaultSettings())
    app.userInfo = fresh
    hideLoading()
    showToast({ title: '缓存已清除', icon: 'success', duration: 1500 })
    setTimeout(() => reLaunch('/pages/index/index'), 1500)
  } catch (error) {
    hideLoading()
    console.error('清除缓存失败：', error)
    showToast({ title: '清除缓存失败', icon: 'none' })
  }
}

export async function showLogoutConfirm(): Promise<void> {
  const { confirm } = await showModal({
    title: '⚠️ 账户注销确认',
    content:
      '您确定要注销账户吗？注销后：\n\n• 所有个人数据将被永久删除\n• 训练记录等将无法找回\n• 账户信息将从系统中移除\n\n此操作不可撤销！',
    confirmText: '确认注销',
    confirmColor: '#e74c3c',
    cancelText: '取消',
  })
  if (confirm) await logoutAccount()
}

export async function logoutAccount(): Promise<void> {
  const user = storage.get('userInfo')
  if (!isLoggedIn(user)) {
    showToast({ title: '用户信息异常', icon: 'none' })
    return
  }
  showLoading({ title: '注销中...', mask: true })
  let answer
  try {
    answer = await requestPostJSON({ url: 'del_user.php', data: { openid: user.openid } })
  } catch {
    hideLoading()
    showToast({ title: '网络请求失败', icon: 'none' })
    return
  }
  hideLoading()
  if (answer?.success !== true) {
    showToast({ title: answer?.message || '注销失败', icon: 'none' })
    return
  }
  eraseStorage()
  const fresh = defaultUser()
  storage.set('userInfo', fresh)
  app.userInfo = fresh
  await showModal({ title: '注销成功', content: '您的账户已成功注销，感谢您的使用。', showCancel: false })
  reLaunch('/pages/index/index')
}
