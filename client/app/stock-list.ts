// The local stock list: the service's stock universe, kept in storage and asked again only with
// the version we hold, so search and random picks always match the stocks the service has bars for.
import { request } from './request'
import { storage } from './storage'

/** A stock as search and random picks give it (the shape of the service's search answers). */
export interface StockHit {
  ts_code: string
  name: string
}

/** A list entry as kept: code with exchange suffix, name, and their lower-case search forms. */
export interface StockListEntry {
  code: string
  name: string
  lowerName: string
  spell: string
}

interface StoredStockList {
  version: string
  stocks: StockListEntry[]
  /** The service's last day with bars, "YYYYMMDD"; "" while unknown. */
  dataEnd?: string
}

export const STOCK_LIST_KEY = 'stockList'
export const SEARCH_LIMIT = 20

const text = (value: unknown): string => (typeof value === 'string' ? value.trim() : '')

/** The service's rows {ts_code, name, cnspell} as entries; rows without a code are dropped. */
export function normalizeStocks(rows: unknown): StockListEntry[] {
  if (!Array.isArray(rows)) return []
  const entries: StockListEntry[] = []
  for (const row of rows) {
    if (!row || typeof row !== 'object') continue
    const code = text((row as Record<string, unknown>).ts_code)
    if (!code) continue
    const name = text((row as Record<string, unknown>).name)
    entries.push({ code, name, lowerName: name.toLowerCase(), spell: text((row as Record<string, unknown>).cnspell).toLowerCase() })
  }
  return entries
}

function readStored(key: string): StoredStockList | null {
  const stored = storage.get(key)
  if (!stored || typeof stored !== 'object' || typeof stored.version !== 'string' || !Array.isArray(stored.stocks)) return null
  return stored as StoredStockList
}

export class LocalStockList {
  private loaded: StoredStockList | null | undefined
  private refreshing: Promise<void> | null = null

  constructor(private readonly key: string = STOCK_LIST_KEY) {}

  private list(): StockListEntry[] {
    if (this.loaded === undefined) this.loaded = readStored(this.key)
    return this.loaded?.stocks ?? []
  }

  has(): boolean {
    return this.list().length > 0
  }

  /** The last day the service has bars for ("YYYYMMDD"), as of the last answer; "" while unknown. */
  dataEnd(): string {
    this.list()
    return this.loaded?.dataEnd ?? ''
  }

  /** Up to `limit` entries, in list order, whose code, name or pinyin initials contain the text. */
  search(query: string, limit: number = SEARCH_LIMIT): StockHit[] {
    const needle = query.trim().toLowerCase()
    if (!needle) return []
    const hits: StockHit[] = []
    for (const entry of this.list()) {
      if (hits.length >= limit) break
      if (entry.code.toLowerCase().includes(needle) || entry.lowerName.includes(needle) || entry.spell.includes(needle)) {
        hits.push({ ts_code: entry.code, name: entry.name })
      }
    }
    return hits
  }

  /** A uniformly random entry, or null when the list is empty. */
  random(random: () => number = Math.random): StockHit | null {
    const list = this.list()
    if (list.length === 0) return null
    const entry = list[Math.min(list.length - 1, Math.floor(random() * list.length))]
    return { ts_code: entry.code, name: entry.name }
  }

  /**
   * Asks the service once per start of the client, sending the version held; a new list replaces
   * the stored one. A failure keeps what is stored and lets the next call ask again.
   */
  refresh(): Promise<void> {
    if (!this.refreshing) {
      this.refreshing = this.fetchList().catch((error) => {
        console.warn('股票列表更新失败', error)
        this.refreshing = null
      })
    }
    return this.refreshing
  }

  private async fetchList(): Promise<void> {
    const held = readStored(this.key)
    const answer = await request({ url: 'stock_list.php', data: held ? { version: held.version } : {} })
    if (answer?.code !== 0 || typeof answer.version !== 'string') throw new Error('股票列表应答无效')
    // New bars move the data's end without changing the list, so it is read from either answer.
    const dataEnd = text(answer.data_end)
    if (answer.unchanged === true && held && held.version === answer.version) {
      this.loaded = { ...held, dataEnd }
      if (held.dataEnd !== dataEnd) storage.set(this.key, this.loaded)
      return
    }
    if (!Array.isArray(answer.stocks)) throw new Error('股票列表应答无效')
    const fresh: StoredStockList = { version: answer.version, stocks: normalizeStocks(answer.stocks), dataEnd }
    storage.set(this.key, fresh)
    this.loaded = fresh
  }
}

export const localStocks = new LocalStockList()

export const hasLocalStocks = (): boolean => localStocks.has()
export const searchLocalStock = (text: string, limit: number = SEARCH_LIMIT): StockHit[] => localStocks.search(text, limit)
export const randomLocalStock = (random?: () => number): StockHit | null => localStocks.random(random)
export const refreshStockList = (): Promise<void> => localStocks.refresh()
export const stockDataEnd = (): string => localStocks.dataEnd()
