// The user record: the signed-in user under "userInfo", or the default record when signed out.
export interface StockRef {
  name: string
  code: string
}

export interface UserInfo {
  openid: string
  userid?: string
  nickname: string
  avatar_url: string
  slogan: string
  trainCount: number
  wealth: number
  level?: number
  stocks: StockRef[]
  /** Issued by the service at login; sent with every call, never uploaded with the record. */
  session_token?: string
  [field: string]: unknown
}

export const DEFAULT_AVATAR = '/static/img/tou.png'

export const defaultUserInfo: Readonly<UserInfo> = Object.freeze({
  openid: '',
  trainCount: 0,
  wealth: 0,
  nickname: '高高手',
  avatar_url: DEFAULT_AVATAR,
  slogan: '熟能生巧',
  stocks: [
    { name: '平安银行', code: '000001.SZ' },
    { name: '东方财富', code: '300059.SZ' },
    { name: '招商银行', code: '600036.SH' },
  ],
})

export function defaultUser(): UserInfo {
  return structuredClone({ ...defaultUserInfo, stocks: defaultUserInfo.stocks.map((s) => ({ ...s })) })
}

export function isLoggedIn(user: unknown): user is UserInfo {
  return !!user && typeof user === 'object' && typeof (user as UserInfo).openid === 'string' && (user as UserInfo).openid !== ''
}

/** A leading "http://" of the avatar address (any case) becomes "https://"; changes the record in place. */
export function normalizeAvatar<T>(user: T): T {
  if (user && typeof user === 'object') {
    const record = user as { avatar_url?: unknown }
    if (typeof record.avatar_url === 'string') record.avatar_url = record.avatar_url.replace(/^http:\/\//i, 'https://')
  }
  return user
}

/** The record as uploaded to the service: everything but the session token. */
export function uploadableUser(user: UserInfo): Omit<UserInfo, 'session_token'> {
  const { session_token: _token, ...rest } = user
  return rest
}
