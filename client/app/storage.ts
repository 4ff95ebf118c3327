// Synchronous key-value storage of JSON values. A missing key reads as the empty text.
// Values are held in memory and written through to the web view's persistent storage.

const memory = new Map<string, unknown>()
let loaded = false

function backing(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage
  } catch {
    return null
  }
}

function load(): void {
  if (loaded) return
  loaded = true
  const store = backing()
  if (!store) return
  for (let i = 0; i < store.length; i++) {
    const key = store.key(i)
    if (key === null) continue
    try {
      memory.set(key, JSON.parse(store.getItem(key) ?? '""'))
    } catch {
      // A value that is not JSON is left out; its reader falls back to its default.
    }
  }
}

export const storage = {
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  get(key: string): any {
    load()
    return memory.has(key) ? structuredClone(memory.get(key)) : ''
  },
  set(key: string, value: unknown): void {
    load()
    memory.set(key, structuredClone(value))
    try {
      backing()?.setItem(key, JSON.stringify(value))
    } catch {
      // Kept in memory; persistence failures are handled by the storage layer's quota logic.
    }
  },
  remove(key: string): void {
    load()
    memory.delete(key)
    backing()?.removeItem(key)
  },
  clear(): void {
    memory.clear()
    backing()?.clear()
  },
}
