// The self-chosen stock pool kept in the user record: at most eight {name, code} entries.
import { defaultUserInfo } from '../app/user'

export interface PoolEntry {
  name: string
  code: string
}

export const POOL_LIMIT = 8

/** The pool of a user record that has none. */
export const DEFAULT_POOL: readonly PoolEntry[] = defaultUserInfo.stocks

/** Older records hold names as escapes ("u5e73u5b89" for 平安), sometimes with the backslash lost. */
export function decodeEscapedName(name: string): string {
  return name.replace(/\\?u([0-9a-fA-F]{4})/g, (_, hex: string) => String.fromCharCode(parseInt(hex, 16)))
}

/** The pool of a user record: decoded names, first entry per code kept; the default pool without one. */
export function readPool(stocks: unknown): PoolEntry[] {
  if (!Array.isArray(stocks)) return DEFAULT_POOL.map((s) => ({ ...s }))
  const seen = new Set<string>()
  const pool: PoolEntry[] = []
  for (const item of stocks) {
    if (!item || typeof item !== 'object') continue
    const code = String((item as PoolEntry).code ?? '').trim()
    if (!code || seen.has(code)) continue
    seen.add(code)
    pool.push({ name: decodeEscapedName(String((item as PoolEntry).name ?? '')), code })
  }
  return pool
}

export const POOL_FULL = '最多只能添加8个标的,请编辑后添加'
export const POOL_DUPLICATE = '该标的已存在'

export type PoolAddition = { ok: true; pool: PoolEntry[] } | { ok: false; toast: string }

/** A new pool with the entry appended, or the reason it is refused (full, same name or same code). */
export function addToPool(pool: readonly PoolEntry[], entry: PoolEntry): PoolAddition {
  if (pool.length >= POOL_LIMIT) return { ok: false, toast: POOL_FULL }
  if (pool.some((s) => s.name === entry.name || s.code === entry.code)) return { ok: false, toast: POOL_DUPLICATE }
  return { ok: true, pool: [...pool, { name: entry.name, code: entry.code }] }
}
