// A friend battle's invitation: its code, link and QR address, and whether a stored one still holds.

export const INVITE_VALID_MS = 1800 * 1000

export interface StoredInvitation {
  code: string
  battleLink: string
  qrImageUrl: string
  sent: boolean
  createdTs: number
}

export function battleLink(landingUrl: string, code: string): string {
  return `${landingUrl}${landingUrl.includes('?') ? '&' : '?'}battle_code=${encodeURIComponent(code)}`
}

export function qrImageUrl(serviceBaseUrl: string, link: string, now: number): string {
  return `${serviceBaseUrl}signin/signin/qrcode.php?text=${encodeURIComponent(link)}&cell=8&t=${now}`
}

// The code comes from the service, which pairs only codes it issued (random, one use).
export function newInvitation(landingUrl: string, serviceBaseUrl: string, now: number, code: string): StoredInvitation {
  const link = battleLink(landingUrl, code)
  return { code, battleLink: link, qrImageUrl: qrImageUrl(serviceBaseUrl, link, now), sent: false, createdTs: now }
}

// The stored invitation when it has a code and a picture and is younger than 30 minutes.
export function restorableInvitation(stored: unknown, now: number): StoredInvitation | null {
  if (!stored || typeof stored !== 'object') return null
  const s = stored as Partial<StoredInvitation>
  if (!s.code || !s.qrImageUrl || typeof s.createdTs !== 'number') return null
  if (now - s.createdTs >= INVITE_VALID_MS) return null
  return { code: String(s.code), battleLink: String(s.battleLink ?? ''), qrImageUrl: String(s.qrImageUrl), sent: s.sent === true, createdTs: s.createdTs }
}

export const isLoopbackHost = (host: string): boolean => host === '127.0.0.1' || host === 'localhost'

export const qrFileName = (now: number): string => `澄岳训练营对战二维码_${now}.png`
