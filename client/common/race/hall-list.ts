// The hall's lists: paging by 20, what a refresh reloads, and entry by room number.

export const PAGE_SIZE = 20
export const ROOM_NO_TEXT = '房间号应为 6 位数字'

export type Scope = 'open' | 'ended' | 'all'

export const SCOPES: readonly { scope: Scope; label: string; empty: string }[] = [
  { scope: 'open', label: '可参与', empty: '暂无可参与的房间，快去创建吧' },
  { scope: 'ended', label: '已结束', empty: '最近 24 小时暂无已结束的房间' },
  { scope: 'all', label: '全部', empty: '暂无房间，快去创建吧' },
]

export interface ListState<T> {
  rows: T[]
  offset: number
  hasMore: boolean
  loading: boolean
}

export const emptyList = <T>(): ListState<T> => ({ rows: [], offset: 0, hasMore: true, loading: false })

/** A page of rows arrived: a reload replaces, loading more appends; the offset is the rows held. */
export function takePage<T>(list: ListState<T>, rows: readonly T[], total: number, append: boolean): void {
  list.rows = append ? [...list.rows, ...rows] : [...rows]
  list.offset = list.rows.length
  list.hasMore = list.rows.length < total
}

/** The periodic refresh leaves a list alone once the user has scrolled past its first page. */
export const refreshesList = (list: Pick<ListState<unknown>, 'offset'>): boolean => list.offset <= PAGE_SIZE

/** The trimmed six-digit room number, or null. */
export function roomNumber(text: string): string | null {
  const trimmed = text.trim()
  return /^\d{6}$/.test(trimmed) ? trimmed : null
}

export function readCounts(value: unknown): Record<Scope, number> {
  const v = (value && typeof value === 'object' ? value : {}) as Record<string, unknown>
  const n = (x: unknown) => (typeof x === 'number' && Number.isFinite(x) ? x : 0)
  return { open: n(v.open), ended: n(v.ended), all: n(v.all) }
}

export const BOARD_PREVIEW = 5

/** The leader board rows on show: the first five until unfolded. */
export const boardRows = <T>(board: readonly T[], unfolded: boolean): readonly T[] => (unfolded ? board : board.slice(0, BOARD_PREVIEW))
