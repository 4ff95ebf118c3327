// The timeouts a page sets while it is open, cancelled together when it closes, so none fires on
// a page that is gone.
export interface PageTimeouts {
  later(fn: () => void, ms: number): void
  cancelAll(): void
}

export function pageTimeouts(): PageTimeouts {
  const pending = new Set<ReturnType<typeof setTimeout>>()
  return {
    later(fn, ms) {
      const timer = setTimeout(() => {
        pending.delete(timer)
        fn()
      }, ms)
      pending.add(timer)
    },
    cancelAll() {
      for (const timer of pending) clearTimeout(timer)
      pending.clear()
    },
  }
}
