import { afterEach, describe, expect, it, vi } from 'vitest'
import { uploadImage } from '../../app/session'
import { storage } from '../../app/storage'
import { uploadAvatar } from '../../pages/m/profile/avatar-upload'

// Local image addresses answer with their bytes; the service's upload paths with `answer`.
function fakeFetch(answer: { status?: number; text: string }) {
  const uploads: { url: string; form: FormData; headers: Record<string, string> }[] = []
  const fetchMock = vi.fn(async (url: string, init: RequestInit = {}) => {
    if (url.startsWith('blob:')) return new Response(new Blob(['\x89PNG'], { type: 'image/png' }))
    uploads.push({ url, form: init.body as FormData, headers: init.headers as Record<string, string> })
    return new Response(answer.text, { status: answer.status ?? 200 })
  })
  vi.stubGlobal('fetch', fetchMock)
  return uploads
}

afterEach(() => {
  vi.unstubAllGlobals()
  storage.remove('userInfo')
})

describe('picture uploads', () => {
  it('uploads a picked image from its local object address with the session token', async () => {
    storage.set('userInfo', { openid: 'o_12345678', session_token: 'tok' })
    const uploads = fakeFetch({ text: JSON.stringify({ success: true, avatarUrl: '//127.0.0.1:8780/uploads/a.png' }) })
    const answer = await uploadImage('blob:http://127.0.0.1:18888/x', 'o_12345678', 2)
    expect(answer.avatarUrl).toBe('//127.0.0.1:8780/uploads/a.png')
    expect(uploads[0].url).toMatch(/uploadImage\.php$/)
    expect(uploads[0].headers['X-Session-Token']).toBe('tok')
    expect(uploads[0].form.get('openid')).toBe('o_12345678')
    expect((uploads[0].form.get('file') as File).name).toMatch(/^image_o_123456_\d+_2\.jpg$/)
  })

  it('passes any other address through without uploading', async () => {
    const uploads = fakeFetch({ text: '{}' })
    expect(await uploadImage('https://example.org/a.png', 'o', 0)).toEqual({ avatarUrl: 'https://example.org/a.png' })
    expect(uploads).toEqual([])
  })

  it.each([
    [{ text: JSON.stringify({ success: true, avatarUrl: '//h/uploads/b.png' }) }, '//h/uploads/b.png'],
    [{ text: '<html>' }, Error('头像上传失败：响应解析异常')],
    [{ text: JSON.stringify({ success: false, message: '只能上传 PNG、JPEG 或 WebP 图片' }) }, Error('只能上传 PNG、JPEG 或 WebP 图片')],
    [{ status: 413, text: JSON.stringify({ success: false }) }, Error('头像上传失败')],
  ])('an avatar answer %j yields %j', async (answer, outcome) => {
    fakeFetch(answer)
    const result = uploadAvatar('blob:http://127.0.0.1:18888/y', 'o_1')
    if (outcome instanceof Error) await expect(result).rejects.toThrow(outcome.message)
    else await expect(result).resolves.toBe(outcome)
  })
})
