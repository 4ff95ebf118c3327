// Binding a friend's invite code to a new user, and the welcome that offers it.
import { requestPostJSON } from './request'
import { storage } from './storage'
import { showModal, showToast } from './ui'
import { isLoggedIn, type UserInfo } from './user'

const KEY = 'pendingInviteCode'
export const BIND_RETRY_MS = 1500
export const BIND_MAX_RETRIES = 4

/** Per home page instance: retries used while no user was signed in. */
export interface BindingState {
  retries: number
  timer: ReturnType<typeof setTimeout> | null
}

export function newBindingState(): BindingState {
  return { retries: 0, timer: null }
}

export async function bindInvite(state: BindingState, currentUser: () => UserInfo | null): Promise<void> {
  const code = storage.get(KEY)
  if (!code) return
  const user = currentUser()
  if (!isLoggedIn(user)) {
    if (state.retries < BIND_MAX_RETRIES && state.timer === null) {
      state.retries++
      state.timer = setTimeout(() => {
        state.timer = null
        void bindInvite(state, currentUser)
      }, BIND_RETRY_MS)
    }
    return
  }
  try {
    const answer = await requestPostJSON({
      url: 'signin/signin/bind_invite.php',
      data: { invitee_openid: user.openid, code, invitee_nick: user.nickname || '', channel: 'card' },
    })
    if (answer?.code !== 0) return // code 4 or anything else: keep the code for the next show
    const data = answer.data ?? {}
    if (data.is_new === false) showToast({ title: answer.msg || '您已是活跃用户，无需接受新人邀请', icon: 'none' })
    if (data.bound === true) showToast({ title: '邀请绑定成功，现在去训练得积分！', icon: 'none' })
    storage.remove(KEY)
  } catch {
    // Kept silently: the binding is tried again on the next show.
  }
}

/** Offers the binding once; a user who has trained already is not a new user. */
export async function inviteWelcome(
  user: UserInfo | null,
  bind: () => Promise<void>,
  loginThenUser: () => Promise<UserInfo | null>,
): Promise<void> {
  if (!storage.get(KEY)) return
  if (isLoggedIn(user)) {
    if (Number(user.trainCount) > 0) {
      storage.remove(KEY)
      return
    }
    const { confirm } = await showModal({
      title: '收到好友邀请',
      content: '好友邀你一起练K线！完成一次训练，你与好友各得积分，到账后可在「我的 → 积分中心」查看。',
      confirmText: '确认绑定',
      confirmColor: '#ff7a1a',
      cancelText: '先看看',
    })
    if (confirm) await bind()
    return
  }
  const { confirm } = await showModal({
    title: '欢迎加入',
    content: '您收到好友的邀请啦！登录后完成一次训练，即可获得好友赠送的积分，到账后可在「我的 → 积分中心」查看。',
    confirmText: '立即登录',
    confirmColor: '#ff7a1a',
    cancelText: '先看看',
  })
  if (!confirm) return
  const signedIn = await loginThenUser()
  if (isLoggedIn(signedIn)) await bind()
}
