// The QR picture of an invite link: its address at the service, and how the desktop saves it.
import { serviceUrl } from '../../../app/request'

export function qrAddress(link: string, now: number): string {
  return `${serviceUrl('signin/signin/qrcode.php')}?text=${encodeURIComponent(link)}&cell=8&v=2&t=${now}`
}

/** Served by the shell on the loopback address: its page bridge saves anchors with a download name. */
export function servedFromLoopback(hostname: string): boolean {
  return hostname === '127.0.0.1' || hostname === 'localhost'
}

export function qrFileName(now: number): string {
  return `澄岳训练营邀请二维码_${now}.png`
}

/** Only web addresses may be opened outside the client. */
export function isWebAddress(address: string): boolean {
  return /^https?:\/\//i.test(address)
}
