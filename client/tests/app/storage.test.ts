import { afterEach, describe, expect, it, vi } from 'vitest'
import { initStorage, onStorageFull, storage } from '../../app/storage'

// A localStorage of limited size, like the web view's.
class SmallStorage {
  items = new Map<string, string>()
  constructor(private limit: number) {}
  get length() { return this.items.size }
  key(i: number) { return [...this.items.keys()][i] ?? null }
  getItem(k: string) { return this.items.get(k) ?? null }
  setItem(k: string, v: string) {
    const used = [...this.items].reduce((n, [key, value]) => n + (key === k ? 0 : key.length + value.length), 0)
    if (used + k.length + v.length > this.limit) throw new DOMException('quota', 'QuotaExceededError')
    this.items.set(k, v)
  }
  removeItem(k: string) { this.items.delete(k) }
  clear() { this.items.clear() }
}

afterEach(() => {
  vi.unstubAllGlobals()
  storage.clear()
})

describe('storage', () => {
  it('reads a missing key as the empty text and hands out copies', () => {
    expect(storage.get('userInfo')).toBe('')
    const user = { openid: 'o', stocks: [{ code: '000001.SZ' }] }
    storage.set('userInfo', user)
    const read = storage.get('userInfo')
    read.stocks.push({ code: 'x' })
    user.openid = 'changed'
    expect(storage.get('userInfo')).toEqual({ openid: 'o', stocks: [{ code: '000001.SZ' }] })
    storage.remove('userInfo')
    expect(storage.get('userInfo')).toBe('')
  })

  it('stores JSON values: what cannot be JSON is not kept', () => {
    storage.set('a', { n: NaN, u: undefined, d: 1.5 })
    expect(storage.get('a')).toEqual({ n: null, d: 1.5 })
    storage.set('a', undefined)
    expect(storage.get('a')).toBe('')
  })

  it('survives a reload from localStorage and skips values that are not JSON', async () => {
    const local = new SmallStorage(1_000_000)
    vi.stubGlobal('localStorage', local)
    storage.set('settings', { mode: '横屏' })
    local.setItem('broken', '{oops')
    await initStorage()
    expect(storage.get('settings')).toEqual({ mode: '横屏' })
    expect(storage.get('broken')).toBe('')
  })

  it('keeps a value that does not fit in memory and reports it once per write', () => {
    const local = new SmallStorage(50)
    vi.stubGlobal('localStorage', local)
    const full = vi.fn()
    onStorageFull(full)
    storage.set('slogan', 'x'.repeat(200))
    expect(full).toHaveBeenCalledTimes(1)
    expect(storage.get('slogan')).toBe('x'.repeat(200))
    expect(local.getItem('slogan')).toBeNull()
  })
})
