// News lines of the home page: placeholders filled from the item's data, cached for 3 hours or
// until the service's data moves (a line tells how far it reaches).
import { request } from './request'
import { storage } from './storage'

export const MARQUEE_MAX_AGE_MS = 10_800_000
const CACHE_KEY = 'marquee_cache'

export interface MarqueeItem {
  content?: unknown
  ext_data?: Record<string, unknown> | null
}

export interface MarqueeCache {
  timestamp: number
  data: string[]
  /** The service's last day with bars when the lines were fetched ("YYYYMMDD" or ""). */
  dataEnd?: string
}

/** "{icon}{name}获得{value}" with name = 张三 → "🔥张三获得". */
export function marqueeLine(item: MarqueeItem): string {
  const content = typeof item?.content === 'string' ? item.content : ''
  try {
    const data = item.ext_data ?? {}
    return content.replace(/\{([^{}]*)\}/g, (_, word: string) => {
      if (word === 'icon') return '🔥'
      const value = (data as Record<string, unknown>)[word]
      return value === undefined || value === null ? '' : String(value)
    })
  } catch {
    return content.replace(/\{[^{}]*\}/g, '')
  }
}

export function freshCache(cache: unknown, now: number, dataEnd = ''): MarqueeCache | null {
  if (!cache || typeof cache !== 'object') return null
  const { timestamp, data } = cache as MarqueeCache
  if (typeof timestamp !== 'number' || !Array.isArray(data)) return null
  if (((cache as MarqueeCache).dataEnd ?? '') !== dataEnd) return null
  return now - timestamp < MARQUEE_MAX_AGE_MS ? { timestamp, data, dataEnd } : null
}

function itemsOf(answer: Record<string, unknown>): MarqueeItem[] {
  if (Array.isArray(answer.data)) return answer.data as MarqueeItem[]
  const list = Object.values(answer).find(Array.isArray)
  return (list as MarqueeItem[] | undefined) ?? []
}

/**
 * Shows the lines through `show` while `visible()` holds: from a cache that is fresh and of the
 * same data, else from the service (and cached), else from a stale cache.
 */
export async function loadMarquee(
  show: (lines: string[]) => void,
  visible: () => boolean,
  now = Date.now(),
  dataEnd = '',
): Promise<void> {
  const stored = storage.get(CACHE_KEY)
  const fresh = freshCache(stored, now, dataEnd)
  if (fresh) {
    if (visible()) show(fresh.data)
    return
  }
  try {
    const answer = await request({ url: 'marquee.php' })
    if (answer?.code !== 200 || !visible()) return
    const lines = itemsOf(answer).map(marqueeLine)
    storage.set(CACHE_KEY, { timestamp: now, data: lines, dataEnd })
    show(lines)
  } catch {
    if (stored && Array.isArray(stored.data) && visible()) show(stored.data)
  }
}
