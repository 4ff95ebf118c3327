import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { onSessionRefused, request, requestPost, requestPostJSON, SESSION_HEADER, transport } from '../../app/request'
import { storage } from '../../app/storage'
import { fakeService } from './fake-service'

beforeEach(() => storage.clear())
afterEach(() => vi.unstubAllGlobals())

describe('requests', () => {
  it('only status 200 counts, and the body is passed on as parsed', async () => {
    const cases: [number, unknown, string | null][] = [
      [200, { code: 0, data: [1] }, null],
      [200, { success: false }, null], // the success test belongs to the caller
      [500, { code: 0 }, '请求失败: 500'],
      [404, 'not here', '请求失败: 404'],
    ]
    for (const [status, body, failure] of cases) {
      fakeService(() => ({ status, body }))
      const call = request({ url: 'stock.php', data: { code: '000001.SZ' } })
      if (failure) await expect(call).rejects.toThrow(failure)
      else await expect(call).resolves.toEqual(body)
    }
  })

  it('sends GET data as query fields, requestPost as a form and requestPostJSON as JSON', async () => {
    const { calls } = fakeService(() => ({ body: {} }))
    await request({ url: 'h5_wxapi.php?x=1', data: { action: 'get_qrcode', return_url: 'http://a/b#/c?d=e' } })
    await requestPost({ url: 'h5_wxapi.php', data: { code: 'c 1', action: 'login' } })
    await requestPostJSON({ url: 'new_setting.php', data: { openid: 'o', maList: [5, 10] }, header: { 'content-type': 'text/plain' } })
    expect(calls[0]).toMatchObject({ method: 'GET', query: { x: '1', action: 'get_qrcode', return_url: 'http://a/b#/c?d=e' } })
    expect(calls[1]).toMatchObject({ method: 'POST', body: { code: 'c 1', action: 'login' } })
    expect(calls[1].headers['content-type']).toBe('application/x-www-form-urlencoded')
    expect(calls[2].headers['content-type']).toBe('application/json')
    expect(calls[2].body).toEqual({ openid: 'o', maList: [5, 10] })
  })

  it('a transport failure fails the call; an answer that is not JSON is passed on as text', async () => {
    fakeService(() => new TypeError('Failed to fetch'))
    await expect(request({ url: 'marquee.php' })).rejects.toThrow('网络连接失败，请检查网络')
    fakeService(() => ({ body: '<html>' }))
    await expect(transport({ url: 'race.php' })).resolves.toEqual({ statusCode: 200, data: '<html>' })
  })

  it('carries the session token and reports a refused one only when it sent one', async () => {
    const refused = vi.fn()
    onSessionRefused(refused)
    const { calls } = fakeService(() => ({ status: 401, body: { success: false } }))
    await expect(request({ url: 'new_setting.php' })).rejects.toThrow('请求失败: 401')
    expect(calls[0].headers[SESSION_HEADER]).toBeUndefined()
    expect(refused).not.toHaveBeenCalled()

    storage.set('userInfo', { openid: 'o1', session_token: 't-123' })
    await expect(request({ url: 'new_setting.php' })).rejects.toThrow('请求失败: 401')
    expect(calls[1].headers[SESSION_HEADER]).toBe('t-123')
    expect(refused).toHaveBeenCalledTimes(1)
  })
})
