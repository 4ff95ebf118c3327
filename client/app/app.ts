// The application object every page can reach: device sizes, the signed-in user, the launch,
// show and hide hooks, and the delayed uploads of the user's data.
import type { ResultsHooks } from '../common/results-hooks'
import { findBattleCode, findInviteCode, mayRouteBattle, withoutBattleCode, type LaunchOptions } from './invite'
import { pages, redirectTo } from './navigation'
import { onSessionRefused } from './request'
import { fetchSettings, uploadUserInfoToServer, updatesettings } from './service-calls'
import { checkH5LoginCallback, completeLoginCallback, endRefusedSession } from './session'
import { storage } from './storage'
import { claimSignedOutRecords, getResults, keepOwnRecords, uploadallResults, uploadResultsIncremental, UploadScheduler, type DataKind } from './sync'
import { getSystemInfo } from './system'
import { showModal } from './ui'
import { isLoggedIn, normalizeAvatar, type UserInfo } from './user'

async function askToClaim(count: number): Promise<boolean> {
  const { confirm } = await showModal({
    title: '提示',
    content: `本机有${count}条未登录时完成的训练记录，是否保存到当前账号？`,
    confirmText: '保存',
    cancelText: '暂不保存',
  })
  return confirm
}

class App {
  userInfo: UserInfo | null = null
  navBarHeight = 0
  backButtonTop = 0
  backButtonLeft = 0
  backButtonWidth = 0
  backButtonHeight = 0
  hpbackButtonLeft = 0
  screenHeight = 0
  showDarkModeTip = true
  systemTheme = 'light'
  isIOS = false
  rewardClaimedInSummary = false
  claimedRewardPoints = 0
  _lastBattleRouteAt = 0
  _routedBattleCode = ''

  private readonly uploads = new UploadScheduler()
  private launchOptions: LaunchOptions | undefined
  private enterOptions: LaunchOptions | undefined

  get dataDirtyFlags() {
    return this.uploads.dataDirtyFlags
  }
  get uploadTimers() {
    return this.uploads.uploadTimers
  }

  onLaunch(options: LaunchOptions): void {
    this.launchOptions = options
    this.enterOptions = options
    const info = getSystemInfo()
    this.navBarHeight = info.statusBarHeight + 44
    this.screenHeight = info.screenHeight
    this.backButtonTop = info.statusBarHeight + 8
    this.backButtonLeft = 8
    this.backButtonWidth = 0
    this.backButtonHeight = 0
    onSessionRefused(() => endRefusedSession((user) => (this.userInfo = user)))

    const callback = checkH5LoginCallback()
    if (callback) void completeLoginCallback(callback, (user) => this.updateUserInfo(user))

    const stored = storage.get('userInfo')
    if (isLoggedIn(stored)) {
      this.userInfo = normalizeAvatar(stored)
      storage.set('userInfo', stored)
    }
    this.captureInvite(options)
    this.routeBattleInvite(options)
  }

  onShow(options?: LaunchOptions): void {
    if (options) this.enterOptions = options
    this.captureInvite(options ?? this.enterOptions)
    this.routeBattleInvite(options)
    // Records queued while offline or signed out reach the service once a user is signed in.
    const user = storage.get('userInfo')
    if (isLoggedIn(user)) void uploadResultsIncremental(user)
  }

  onHide(): void {
    this.flushPendingUploads()
  }

  /** A new signed-in user: kept, stored, and their settings and record book fetched. */
  updateUserInfo(user: UserInfo): void {
    normalizeAvatar(user)
    this.userInfo = user
    storage.set('userInfo', user)
    void fetchSettings(user)
    keepOwnRecords(user.openid)
    // Queued records first, so that the book read back already holds them.
    void claimSignedOutRecords(user, askToClaim)
      .then(() => uploadResultsIncremental(user))
      .finally(() => getResults(user))
  }

  markDataDirty(kind: DataKind): void {
    this.uploads.markDataDirty(kind)
  }

  scheduleUpload(kind: DataKind, action: () => unknown, delay?: number): void {
    this.uploads.scheduleUpload(kind, action, delay)
  }

  onUserInfoChanged(): void {
    const user = storage.get('userInfo')
    if (isLoggedIn(user)) this.scheduleUpload('userInfo', () => uploadUserInfoToServer(user))
  }

  onAllResultsChanged(): void {
    if (isLoggedIn(storage.get('userInfo'))) this.scheduleUpload('allResults', uploadallResults)
  }

  onSettingsChanged(): void {
    const user = storage.get('userInfo')
    if (isLoggedIn(user)) this.scheduleUpload('settings', () => updatesettings(user))
  }

  flushPendingUploads(): void {
    this.uploads.flush({
      userInfo: () => uploadUserInfoToServer(storage.get('userInfo')),
      allResults: uploadallResults,
      settings: (user) => updatesettings(user),
    })
  }

  private captureInvite(options: LaunchOptions | undefined): void {
    const code = findInviteCode(options)
    if (code) storage.set('pendingInviteCode', code)
  }

  private routeBattleInvite(options: LaunchOptions | undefined): void {
    const code = findBattleCode([options, this.enterOptions, this.launchOptions]) || storage.get('pendingBattleCode') || ''
    if (!code) return
    const now = Date.now()
    if (!mayRouteBattle(code, this._routedBattleCode, this._lastBattleRouteAt, now)) return
    this._lastBattleRouteAt = now
    this._routedBattleCode = code
    if (!pages.current) {
      storage.set('pendingBattleCode', code)
      return
    }
    // The code is used once: it travels on in the matching page's address and is kept nowhere
    // else, so a later start opens the home page again.
    storage.remove('pendingBattleCode')
    dropBattleCodeFromAddress()
    redirectTo(`/pages/p/prematch/prematch?mode=invite&code=${encodeURIComponent(code)}`)
  }
}

/** A reload of the window must not take the code again. */
function dropBattleCodeFromAddress(): void {
  if (typeof location === 'undefined') return
  const href = withoutBattleCode(location.href)
  if (href !== location.href) history.replaceState(history.state, '', href)
}

export type { App }
export const app = new App()

/** What the results engine tells the App when a run is filed or the user's figures change. */
export const resultsHooks: ResultsHooks = {
  onAllResultsChanged: () => app.onAllResultsChanged(),
  onUserInfoChanged: () => app.onUserInfoChanged(),
  setUserInfo: (user) => {
    app.userInfo = user as UserInfo
  },
}
export function getApp(): App {
  return app
}
