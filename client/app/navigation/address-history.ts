// The browser's history follows the page stack, and the stack follows the browser: back, forward
// and a hash edited by hand show the page the address names. Each entry remembers the stack depth
// it was made at, so that going back in the browser closes pages instead of opening them again.
import type { StackChange } from './page-stack'

export interface EntryState {
  depth: number
}

/** The part of the browser's history this needs (window.history in the client). */
export interface HistoryPort {
  readonly state: unknown
  pushState(state: EntryState, unused: string, url: string): void
  replaceState(state: EntryState, unused: string, url: string): void
  go(delta: number): void
}

/** The part of the page stack this needs; addresses are the stack's own "/pages/..." form. */
export interface StackPort {
  depth(): number
  /** Address of the page at a depth (1 = bottom), or undefined. */
  addressAt(depth: number): string | undefined
  back(count: number): void
  /** Opens the address as a new page; false when it names no page. */
  open(address: string): boolean
}

export function entryDepth(state: unknown): number | null {
  const depth = (state as EntryState | null)?.depth
  return Number.isInteger(depth) && depth! > 0 ? depth! : null
}

export class AddressHistory {
  /** Set while the stack follows the browser: its changes are already in the address. */
  private following = false
  /**
   * Where one of our own traversals lands (the page gone back to), while it is under way; entries
   * written meanwhile would land in the wrong place, so they wait.
   */
  private landing: { address: string; depth: number } | null = null
  private queued: (() => void)[] = []

  constructor(
    private readonly history: HistoryPort,
    private readonly stack: StackPort,
    private readonly toHref: (address: string) => string,
  ) {}

  /** The stack changed: the browser's history follows. */
  stackChanged(address: string, change: StackChange, depth: number): void {
    if (this.following) return
    this.queued.push(() => this.write(address, change, depth))
    this.flush()
  }

  /**
   * The browser moved (back, forward, an edited hash) to `address`; false when it names no page
   * (the address then shows the current page again).
   */
  addressChanged(address: string): boolean {
    if (this.landing) {
      const { address: top, depth } = this.landing
      this.landing = null
      this.history.replaceState({ depth }, '', this.toHref(top))
      this.flush()
      return true
    }
    const depth = entryDepth(this.history.state)
    const current = this.stack.depth()
    let known = true
    this.following = true
    try {
      if (depth !== null && depth < current && this.stack.addressAt(depth) === address) this.stack.back(current - depth)
      else if (address !== this.stack.addressAt(current)) known = this.stack.open(address)
    } finally {
      this.following = false
    }
    this.markTop()
    return known
  }

  private write(address: string, change: StackChange, depth: number): void {
    const href = this.toHref(address)
    if (change.kind === 'push') return this.history.pushState({ depth }, '', href)
    // Going back takes the browser back too, when its entries are the stack's pages.
    if (change.kind === 'back' && entryDepth(this.history.state) === depth + change.count) {
      this.landing = { address, depth }
      return this.history.go(-change.count)
    }
    this.history.replaceState({ depth }, '', href)
  }

  private flush(): void {
    while (!this.landing && this.queued.length > 0) this.queued.shift()!()
  }

  /** The current entry names the top page at its depth. */
  private markTop(): void {
    const depth = this.stack.depth()
    const top = this.stack.addressAt(depth)
    if (top !== undefined) this.history.replaceState({ depth }, '', this.toHref(top))
  }
}
