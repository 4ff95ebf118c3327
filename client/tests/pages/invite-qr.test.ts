import { describe, expect, it } from 'vitest'
import { inviteLink } from '../../app/invite'
import { isWebAddress, qrAddress, qrFileName, servedFromLoopback } from '../../pages/points/invite_friend/invite-qr'

describe('invite link and its QR picture', () => {
  it('links to the invite page of the address the client runs at', () => {
    const link = inviteLink('k_12 3', { origin: 'http://127.0.0.1:18888', pathname: '/index.html' })
    expect(link).toBe('http://127.0.0.1:18888/index.html#/pages/points/invite_friend/invite_friend?invite_code=k_12%203')
  })

  it('asks the service for a picture of the whole link', () => {
    const link = 'http://127.0.0.1:18888/index.html#/pages/points/invite_friend/invite_friend?invite_code=k_1&x=2'
    const address = new URL(qrAddress(link, 1772294400000))
    expect(address.pathname).toBe('/signin/signin/qrcode.php')
    expect(address.searchParams.get('text')).toBe(link)
    expect([address.searchParams.get('cell'), address.searchParams.get('v'), address.searchParams.get('t')]).toEqual(['8', '2', '1772294400000'])
    expect(qrFileName(5)).toBe('澄岳训练营邀请二维码_5.png')
  })

  it('saves through the bridge on the loopback address and opens web addresses only', () => {
    expect(['127.0.0.1', 'localhost', 'example.com'].map(servedFromLoopback)).toEqual([true, true, false])
    expect(['https://a.example/q.png', 'http://127.0.0.1:8780/x', 'javascript:alert(1)', 'file:///etc/passwd', 'blob:x'].map(isWebAddress)).toEqual([
      true,
      true,
      false,
      false,
      false,
    ])
  })
})
