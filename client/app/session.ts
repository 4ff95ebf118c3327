// Logging in through the service's login page, the user record's life cycle, logging out.
import { ownerOf, queueRecords } from '../common/upload-queue'
import { emit, once } from './events'
import { makeLoginState, readLoginCallback, withoutLoginCallback, type LoginCallback } from './login-callback'
import { navigateBack, navigateTo } from './navigation'
import { request, requestPost, sessionToken, uploadFile } from './request'
import { endServiceSession, uploadUserInfoToServer, updatesettings } from './service-calls'
import { storage } from './storage'
import { uploadallResults, wrapBook } from './sync'
import { hideLoading, showLoading, showModal, showToast } from './ui'
import { defaultUser, isLoggedIn, type UserInfo } from './user'

export const LOGIN_STATE_KEY = 'h5_login_state'
const PENDING_QR_KEY = 'h5_pending_qrcode_url'

function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback
}

/** Starts the login: asks for the login page and waits until a login completes. */
export async function login(): Promise<UserInfo> {
  const returnUrl = `${location.origin}${location.pathname}#/pages/index/index`
  const state = makeLoginState()
  storage.set(LOGIN_STATE_KEY, state)
  const answer = await request({ url: 'h5_wxapi.php', data: { action: 'get_qrcode', return_url: returnUrl, state } })
  if (answer?.success !== true || !answer.qrcode_url) throw new Error(answer?.message || '获取登录二维码失败')
  storage.set(PENDING_QR_KEY, answer.qrcode_url)
  const done = new Promise<UserInfo>((resolve) =>
    once('h5LoginDone', (user) => {
      storage.remove(PENDING_QR_KEY)
      resolve(user as UserInfo)
    }),
  )
  navigateTo('/pages/loginagree/loginagree')
  return done
}

/** Exchanges the login page's code for the user record. */
export async function H5LoginWithCode(code: string): Promise<UserInfo> {
  showLoading({ title: '登录中...', mask: true })
  try {
    const answer = await requestPost({ url: 'h5_wxapi.php', data: { code, action: 'login' } })
    if (answer?.success !== true) throw new Error(answer?.message || '登录失败')
    return answer as UserInfo
  } finally {
    hideLoading()
  }
}

/** Reads `code` and `state` from the address and removes them from it. */
export function checkH5LoginCallback(): LoginCallback | null {
  const callback = readLoginCallback(location.href)
  if (callback) history.replaceState(history.state, '', withoutLoginCallback(location.href))
  return callback
}

/** Only the state this client made for its own login attempt completes a login, and only once. */
export function acceptLoginState(returned: string): boolean {
  const expected = storage.get(LOGIN_STATE_KEY)
  storage.remove(LOGIN_STATE_KEY)
  return typeof expected === 'string' && expected !== '' && expected === returned
}

export async function completeLoginCallback(callback: LoginCallback, updateUserInfo: (user: UserInfo) => void): Promise<void> {
  if (!acceptLoginState(callback.state)) {
    console.warn('登录回调的 state 不匹配，已忽略')
    showToast({ title: '登录校验失败，请重新登录', icon: 'none', duration: 2000 })
    return
  }
  try {
    const user = await H5LoginWithCode(callback.code)
    updateUserInfo(user)
    emit('h5LoginDone', user)
    showToast({ title: '登录成功', icon: 'success', duration: 2000 })
  } catch (error) {
    console.error('H5登录失败:', error)
    showToast({ title: errorText(error, '登录失败'), icon: 'none', duration: 2000 })
  }
}

export function clearLoginInfo(setAppUser: (user: UserInfo) => void): void {
  const user = defaultUser()
  setAppUser(user)
  storage.set('userInfo', user)
  storage.remove('settings')
  storage.remove('allResults')
}

export async function logout(appUser: UserInfo | null, setAppUser: (user: UserInfo) => void) {
  const user = appUser && isLoggedIn(appUser) ? appUser : storage.get('userInfo')
  try {
    await uploadUserInfoToServer(user)
  } catch (error) {
    console.error('退出登录失败：', error)
    return { success: false, message: errorText(error, '退出登录失败') }
  }
  // Both requests take the session token as they start, before it is cleared below. The session
  // ends on the service only once they are done with it.
  const token = sessionToken()
  const uploads = Promise.allSettled([
    uploadallResults().catch((error) => console.error('上传训练记录失败', error)),
    updatesettings(user),
  ])
  clearLoginInfo(setAppUser)
  void uploads.then(() => endServiceSession(user.openid, token))
  return { success: true, message: '已退出登录' }
}

/**
 * The service refused the session token. The user is signed out; their records of the local book
 * wait in their own queue for their next login (nothing is lost, nothing goes to anyone else), and
 * the book leaves with them, as at a logout.
 */
export function endRefusedSession(setAppUser: (user: UserInfo) => void): void {
  const signedOut = storage.get('userInfo')
  if (!isLoggedIn(signedOut)) return
  const book = Object.values(wrapBook(storage.get('allResults'))).flat()
  queueRecords(signedOut.openid, book.filter((record) => ownerOf(record) === signedOut.openid))
  storage.remove('allResults')
  const user = defaultUser()
  setAppUser(user)
  storage.set('userInfo', user)
  showToast({ title: '登录已过期，请重新登录', icon: 'none', duration: 2000 })
  emit('sessionExpired')
}

export async function checkLogin(): Promise<void> {
  const { confirm } = await showModal({ title: '提示', content: '您还未登录，请先登录', showCancel: false })
  if (confirm) navigateBack(1)
}

export async function W_restart(): Promise<void> {
  const { confirm } = await showModal({
    title: '温馨提示',
    content: '数据异常，请检查网络，重新开始',
    showCancel: false,
    confirmText: '返回重始',
  })
  if (confirm) navigateBack(1)
}

// Picked images in the web view have local object addresses ("blob:"): nobody else can open them,
// so they are read and uploaded like the temporary files of the other prefixes.
const LOCAL_FILE_PREFIXES = ['blob:', 'http://tmp/', 'http://127.0.0.1:', 'wxfile://']

export function isLocalImage(path: string): boolean {
  return LOCAL_FILE_PREFIXES.some((prefix) => path.startsWith(prefix))
}

/** The bytes behind a local image address, as a file of the given name. */
export async function readLocalImage(path: string, fileName: string): Promise<File> {
  let file: Blob
  try {
    file = await (await fetch(path)).blob()
  } catch {
    throw new Error('读取临时文件失败')
  }
  try {
    return new File([file], fileName, { type: file.type || 'image/jpeg' })
  } catch {
    throw new Error('写入临时文件失败')
  }
}

/** Uploads a local image as the file field "file" with the user's `openid`; the answer is null when it is not JSON. */
export async function uploadLocalImage(url: string, path: string, fileName: string, openid: string): Promise<{ statusCode: number; answer: any }> {
  const file = await readLocalImage(path, fileName)
  const result = await uploadFile({ url, file, fileName, name: 'file', formData: { openid } })
  try {
    return { statusCode: result.statusCode, answer: JSON.parse(result.data) }
  } catch {
    return { statusCode: result.statusCode, answer: null }
  }
}

/** Uploads a local temporary image; any other address is passed through as it is. */
export async function uploadImage(path: string, openid: string, index: number): Promise<{ avatarUrl?: string; [k: string]: unknown }> {
  if (!isLocalImage(path)) return { avatarUrl: path }
  const fileName = `image_${openid.slice(0, 8)}_${Date.now()}_${index}.jpg`
  const { statusCode, answer } = await uploadLocalImage('uploadImage.php', path, fileName, openid)
  if (statusCode !== 200 || answer?.success !== true) throw new Error('图片上传失败')
  return answer
}
