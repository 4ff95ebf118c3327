import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { readLoginCallback, withoutLoginCallback } from '../../app/login-callback'
import { acceptLoginState, endRefusedSession, LOGIN_STATE_KEY, logout } from '../../app/session'
import { storage } from '../../app/storage'
import { normalizeAvatar, uploadableUser, type UserInfo } from '../../app/user'
import { fakeService } from './fake-service'

beforeEach(() => storage.clear())
afterEach(() => vi.unstubAllGlobals())

describe('login callback in the address', () => {
  const base = 'http://127.0.0.1:18888/index.html'
  it.each([
    [`${base}?code=C1&state=S1#/pages/index/index`, { code: 'C1', state: 'S1' }],
    [`${base}#/pages/index/index?code=C2&state=S2`, { code: 'C2', state: 'S2' }],
    [`${base}?code=C3#/pages/index/index`, null], // only a code does nothing
    [`${base}#/pages/index/index?state=S`, null],
    [`${base}#/pages/index/index`, null],
  ])('%s', (href, expected) => {
    expect(readLoginCallback(href)).toEqual(expected)
  })

  it('is removed from the address, other fields kept', () => {
    expect(withoutLoginCallback(`${base}?code=C&state=S&invite_code=k1#/pages/index/index`)).toBe(
      `${base}?invite_code=k1#/pages/index/index`,
    )
    expect(withoutLoginCallback(`${base}#/pages/index/index?code=C&state=S`)).toBe(`${base}#/pages/index/index`)
  })

  it('completes only with the state this client made, and only once', () => {
    expect(acceptLoginState('S')).toBe(false)
    storage.set(LOGIN_STATE_KEY, 'S')
    expect(acceptLoginState('forged')).toBe(false)
    storage.set(LOGIN_STATE_KEY, 'S')
    expect(acceptLoginState('S')).toBe(true)
    expect(acceptLoginState('S')).toBe(false)
  })
})

describe('user record', () => {
  it.each([
    ['HTTP://cdn.cn/a.png', 'https://cdn.cn/a.png'],
    ['https://cdn.cn/a.png', 'https://cdn.cn/a.png'],
    ['/static/img/tou.png', '/static/img/tou.png'],
  ])('avatar %s', (from, to) => {
    expect(normalizeAvatar({ avatar_url: from }).avatar_url).toBe(to)
  })

  it('leaves a missing avatar alone and never uploads the session token', () => {
    expect(normalizeAvatar({ nickname: 'x' })).toEqual({ nickname: 'x' })
    expect(uploadableUser({ openid: 'o', session_token: 't' } as UserInfo)).toEqual({ openid: 'o' })
  })
})

describe('logout', () => {
  const user = { openid: 'o1', nickname: 'n', session_token: 't' } as UserInfo

  it('keeps everything when the user upload fails', async () => {
    fakeService(() => ({ status: 500, body: {} }))
    storage.set('userInfo', user)
    storage.set('settings', { mode: '竖屏' })
    storage.set('allResults', { '20250101': [{ session_id: 'a' }] })
    const result = await logout(user, () => {})
    expect(result).toEqual({ success: false, message: '请求失败: 500' })
    expect(storage.get('userInfo').openid).toBe('o1')
    expect(storage.get('settings')).toEqual({ mode: '竖屏' })
    expect(storage.get('allResults')).toEqual({ '20250101': [{ session_id: 'a' }] })
  })

  it('uploads with the token, then clears the user, settings and book but keeps the queue', async () => {
    const { calls } = fakeService(() => ({ body: { success: true, status: 'success' } }))
    storage.set('userInfo', user)
    storage.set('settings', { mode: '竖屏' })
    storage.set('allResults', { '20250101': { session_id: 'a' } })
    storage.set('uploadQueue', { o1: [{ session_id: 'q' }] })
    const result = await logout(user, () => {})
    expect(result).toEqual({ success: true, message: '已退出登录' })
    // The session ends on the service last, once the uploads are done with the token.
    await vi.waitFor(() => expect(calls.length).toBe(4))
    expect(calls.map((c) => [c.path, c.headers['X-Session-Token']])).toEqual([
      ['newlogout.php', 't'],
      ['new_allResults.php', 't'],
      ['new_setting.php', 't'],
      ['session_logout.php', 't'],
    ])
    expect(calls[3].body).toEqual({ openid: 'o1' })
    expect(JSON.parse(calls[0].body!.rawData as string)).toEqual({ openid: 'o1', nickname: 'n' })
    expect(JSON.parse(calls[1].body!.allResults as string)).toEqual({ '20250101': [{ session_id: 'a' }] })
    expect(storage.get('userInfo').openid).toBe('')
    expect(storage.get('settings')).toBe('')
    expect(storage.get('allResults')).toBe('')
    expect(storage.get('uploadQueue')).toEqual({ o1: [{ session_id: 'q' }] })
  })

  it('a refused session signs out; the user’s records wait in their own queue and the book leaves with them', () => {
    storage.set('userInfo', user)
    storage.set('allResults', {
      '20250101': [
        { session_id: 'a', openid: 'o1' },
        { session_id: 'b', openid: 'o1' },
        { session_id: 'x', openid: 'o2' },
        { session_id: 'n' },
      ],
    })
    storage.set('uploadQueue', { o1: [{ session_id: 'b', openid: 'o1' }], '': [{ session_id: 'm' }] })
    endRefusedSession(() => {})
    expect(storage.get('userInfo').openid).toBe('')
    expect(storage.get('uploadQueue')).toEqual({
      o1: [
        { session_id: 'b', openid: 'o1' },
        { session_id: 'a', openid: 'o1' },
      ],
      '': [{ session_id: 'm' }],
    })
    expect(storage.get('allResults')).toBe('')
  })
})
