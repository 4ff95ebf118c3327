// The points history: rows from the service's ledger entries, totals, filter, sort and pages.
export type Kind = 'earned' | 'spent'
export type SortKey = 'index' | 'date' | 'type' | 'points' | 'description' | 'time'
export type Filter = 'all' | Kind

export interface LedgerEntry {
  type?: string
  type_name?: string
  kind?: string
  points?: number | string
  description?: string
  title?: string
  date?: string
  time?: string
}

export interface PointsRow {
  index: number
  date: string
  type: string
  points: number
  description: string
  time: string
  kind: Kind
}

export const PAGE_SIZE = 9

const TYPE_NAMES: Record<string, string> = {
  earned: '获得积分',
  spent: '积分消费',
  gift_in: '收到打赏',
  gift_out: '打赏赠送',
  sign: '签到',
  video: '看视频',
}
const EARNED_TYPES = new Set(['earned', 'gift_in', 'sign', 'video'])

export function typeName(type: string | undefined): string {
  return TYPE_NAMES[type ?? ''] ?? '积分变动'
}

export function kindOfType(type: string | undefined): Kind {
  return EARNED_TYPES.has(type ?? '') ? 'earned' : 'spent'
}

function pointsOf(entry: LedgerEntry): number {
  return Math.abs(Number(entry.points) || 0)
}

export function toRows(entries: LedgerEntry[]): PointsRow[] {
  return entries.map((entry, i) => ({
    index: i + 1,
    date: entry.date ?? '',
    type: entry.type_name || typeName(entry.type),
    points: pointsOf(entry),
    description: entry.description || entry.title || '积分变动',
    time: typeof entry.time === 'string' ? entry.time.slice(0, 5) : '',
    kind: entry.kind === 'earned' || entry.kind === 'spent' ? entry.kind : kindOfType(entry.type),
  }))
}

export interface Totals {
  earned: number
  spent: number
}

/** The service's totals; when both are missing or zero, the entries summed by type. */
export function totalsOf(stats: { total_earned?: number; total_spent?: number } | undefined, entries: LedgerEntry[]): Totals {
  const earned = Number(stats?.total_earned) || 0
  const spent = Number(stats?.total_spent) || 0
  if (earned || spent) return { earned, spent }
  const sums: Totals = { earned: 0, spent: 0 }
  for (const entry of entries) sums[kindOfType(entry.type)] += pointsOf(entry)
  return sums
}

function dateValue(text: string): number {
  const time = Date.parse(text.replace(/\./g, '-'))
  return Number.isNaN(time) ? 0 : time
}

function compare(a: PointsRow, b: PointsRow, key: SortKey): number {
  if (key === 'date') return dateValue(a.date) - dateValue(b.date)
  if (key === 'points' || key === 'index') return a[key] - b[key]
  return String(a[key]).localeCompare(String(b[key]))
}

export function visibleRows(rows: PointsRow[], filter: Filter, key: SortKey, order: 'asc' | 'desc'): PointsRow[] {
  const kept = filter === 'all' ? [...rows] : rows.filter((row) => row.kind === filter)
  const sign = order === 'asc' ? 1 : -1
  return kept.sort((a, b) => sign * compare(a, b, key))
}

export function pageCount(rowCount: number): number {
  return Math.max(1, Math.ceil(rowCount / PAGE_SIZE))
}

export function pageOf(rows: PointsRow[], page: number): PointsRow[] {
  return rows.slice((page - 1) * PAGE_SIZE, page * PAGE_SIZE)
}

/** Clicking the sorted column flips its order; another column sorts ascending. */
export function nextSort(current: { key: SortKey; order: 'asc' | 'desc' }, key: SortKey): { key: SortKey; order: 'asc' | 'desc' } {
  if (current.key === key) return { key, order: current.order === 'asc' ? 'desc' : 'asc' }
  return { key, order: 'asc' }
}
