// The room creation form: its choices and defaults, the ticket switch, the checks before creating,
// and the fields of the "create" call.

export const DEFAULT_TITLE = '比赛房间'
export const TITLE_MAX = 30
export const NOTICE_MAX = 200
export const NO_STOCK_TEXT = '请搜索并选择自选标的'

export const CAPITALS = [100000, 500000, 1000000] as const
export const DURATION_DAYS = [20, 60, 120, 240] as const
export const DURATION_MINUTES = [3, 5, 10, 15] as const
export const MAX_PLAYERS = [2, 4, 8] as const
export const WAIT_MINUTES = [1, 3, 5, 15] as const
export const ENTRY_POINTS = [10, 20, 50] as const
export const FREE_ENTRY = 0
export const TICKET_ENTRY = 2
const DEFAULT_POINTS = 20

export interface ChosenStock {
  ts_code: string
  name: string
}

export interface RoomForm {
  title: string
  notice: string
  type: 0 | 1
  init_capital: number
  duration_days: number
  duration_minutes: number
  max_players: number
  wait_minutes: number
  stockMode: 'random' | 'custom'
  stock: ChosenStock | null
  enter_type: number
  entry_points: number
}

export const defaultRoomForm = (): RoomForm => ({
  title: DEFAULT_TITLE,
  notice: '',
  type: 0,
  init_capital: 100000,
  duration_days: 20,
  duration_minutes: 5,
  max_players: 8,
  wait_minutes: 5,
  stockMode: 'random',
  stock: null,
  enter_type: FREE_ENTRY,
  entry_points: DEFAULT_POINTS,
})

/** Choosing the ticket brings back 20 points when none were set; free entry sets 0. */
export function setEnterType(form: RoomForm, enterType: number): void {
  form.enter_type = enterType
  if (enterType === TICKET_ENTRY) {
    if (form.entry_points === 0) form.entry_points = DEFAULT_POINTS
  } else {
    form.entry_points = 0
  }
}

/** Back to random: the choice goes. */
export function setStockMode(form: RoomForm, mode: RoomForm['stockMode']): void {
  form.stockMode = mode
  if (mode === 'random') form.stock = null
}

/** Takes a tapped search hit; true when it replaced another stock ("已更换标的"). */
export function chooseStock(form: RoomForm, hit: ChosenStock): boolean {
  const replaced = form.stock !== null && form.stock.ts_code !== hit.ts_code
  form.stock = { ts_code: hit.ts_code, name: hit.name }
  return replaced
}

/** The text the search sends: trimmed and upper case. */
export const searchText = (text: string): string => text.trim().toUpperCase()

/** The refusal before creating, or null. */
export const formRefusal = (form: RoomForm): string | null => (form.stockMode === 'custom' && form.stock === null ? NO_STOCK_TEXT : null)

export interface CreatingUser {
  openid: string
  nickname?: unknown
  nickName?: unknown
  avatar_url?: unknown
  avatarUrl?: unknown
  avatar?: unknown
}

const firstText = (...values: unknown[]): string => (values.find((v) => typeof v === 'string' && v !== '') as string | undefined) ?? ''

export function createFields(form: RoomForm, user: CreatingUser): Record<string, unknown> {
  const ticket = form.enter_type === TICKET_ENTRY
  return {
    openid: user.openid,
    nickname: firstText(user.nickname, user.nickName),
    avatar_url: firstText(user.avatar_url, user.avatarUrl, user.avatar),
    pay_type: ticket ? 'points' : 'free',
    title: form.title.trim().slice(0, TITLE_MAX) || DEFAULT_TITLE,
    notice: form.notice.trim().slice(0, NOTICE_MAX),
    type: form.type,
    mode: 0,
    stock_codes: form.stockMode === 'custom' && form.stock ? form.stock.ts_code : '',
    init_capital: form.init_capital,
    duration_days: form.duration_days,
    duration_minutes: form.duration_minutes,
    max_players: form.max_players,
    wait_minutes: form.wait_minutes,
    enter_type: form.enter_type,
    entry_points: ticket ? form.entry_points : 0,
    fee_rate: 10,
  }
}
