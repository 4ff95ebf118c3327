// Synchronous key-value storage of JSON values. A missing key reads as the empty text.
// Reads come from memory, loaded once before the App launches. Writes go through to the web
// view's persistent storage: small keys to localStorage at once, the keys that can grow to
// megabytes (the record book, bar series) to IndexedDB shortly after, because localStorage's
// quota of a few megabytes cannot hold a full record book. A write that cannot be stored keeps
// the value in memory and is reported once through the full-storage handler.
import { LARGE_KEYS } from './storage-keys'

const DB_NAME = 'chengyue-storage'
const STORE = 'kv'
const REMOVED = Symbol('removed')

const memory = new Map<string, unknown>()
const pendingLarge = new Map<string, string | typeof REMOVED>()
let database: IDBDatabase | null = null
let writeScheduled: Promise<void> | null = null
let fullHandler: (error: unknown) => void = (error) => console.error('存储写入失败', error)

function local(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage
  } catch {
    return null
  }
}

function idbRequest<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result)
    request.onerror = () => reject(request.error)
  })
}

function openDatabase(): Promise<IDBDatabase | null> {
  if (typeof indexedDB === 'undefined') return Promise.resolve(null)
  return new Promise((resolve) => {
    const open = indexedDB.open(DB_NAME, 1)
    open.onupgradeneeded = () => open.result.createObjectStore(STORE)
    open.onsuccess = () => resolve(open.result)
    open.onerror = () => resolve(null)
    open.onblocked = () => resolve(null)
  })
}

function parseInto(key: string, text: string | null): void {
  if (text === null) return
  try {
    memory.set(key, JSON.parse(text))
  } catch {
    // Not JSON: left out, so its reader falls back to its own default.
  }
}

/** Loads every stored key into memory; run once before the App launches. */
export async function initStorage(): Promise<void> {
  memory.clear()
  const store = local()
  if (store) {
    for (let i = 0; i < store.length; i++) {
      const key = store.key(i)
      if (key !== null && !LARGE_KEYS.has(key)) parseInto(key, store.getItem(key))
    }
  }
  database = await openDatabase()
  if (!database) return
  const tx = database.transaction(STORE, 'readonly')
  const keys = (await idbRequest(tx.objectStore(STORE).getAllKeys())) as string[]
  const values = (await idbRequest(tx.objectStore(STORE).getAll())) as string[]
  keys.forEach((key, i) => parseInto(key, values[i]))
}

/** Called when a write could not be stored; the value stays in memory. */
export function onStorageFull(handler: (error: unknown) => void): void {
  fullHandler = handler
}

function scheduleLargeWrite(): void {
  if (writeScheduled) return
  writeScheduled = Promise.resolve().then(writeLarge)
}

async function writeLarge(): Promise<void> {
  const batch = new Map(pendingLarge)
  pendingLarge.clear()
  writeScheduled = null
  if (!database || batch.size === 0) return
  try {
    const tx = database.transaction(STORE, 'readwrite')
    const objects = tx.objectStore(STORE)
    for (const [key, value] of batch) {
      if (value === REMOVED) objects.delete(key)
      else objects.put(value, key)
    }
    await new Promise<void>((resolve, reject) => {
      tx.oncomplete = () => resolve()
      tx.onerror = () => reject(tx.error)
      tx.onabort = () => reject(tx.error ?? new Error('IndexedDB transaction aborted'))
    })
  } catch (error) {
    // Keep what failed for the next write, unless a newer value replaced it meanwhile.
    for (const [key, value] of batch) if (!pendingLarge.has(key)) pendingLarge.set(key, value)
    fullHandler(error)
  }
}

function persist(key: string, value: unknown): void {
  const text = JSON.stringify(value)
  if (LARGE_KEYS.has(key)) {
    pendingLarge.set(key, text)
    scheduleLargeWrite()
    return
  }
  try {
    local()?.setItem(key, text)
  } catch (error) {
    fullHandler(error)
  }
}

export const storage = {
  /** The stored value (a copy), or the empty text when the key is absent. */
  get(key: string): any {
    return memory.has(key) ? structuredClone(memory.get(key)) : ''
  },
  set(key: string, value: unknown): void {
    if (value === undefined) return storage.remove(key)
    const copy = JSON.parse(JSON.stringify(value))
    memory.set(key, copy)
    persist(key, copy)
  },
  remove(key: string): void {
    memory.delete(key)
    if (LARGE_KEYS.has(key)) {
      pendingLarge.set(key, REMOVED)
      scheduleLargeWrite()
    } else {
      local()?.removeItem(key)
    }
  },
  clear(): void {
    for (const key of [...memory.keys()]) storage.remove(key)
    local()?.clear()
  },
  /** Resolves when every write so far has reached IndexedDB (or failed). */
  async flush(): Promise<void> {
    while (writeScheduled) await writeScheduled
  },
}
