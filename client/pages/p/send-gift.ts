// Tipping the opponent with points, from the battle and result pages: confirm, then the gift call.
import { randomHex } from '../../app/random-id'
import { requestPostJSON } from '../../app/request'
import { showModal, showToast } from '../../app/ui'
import { giftConfirmText, type Gift } from '../../common/battle/chat'

export interface GiftParties {
  from_openid: string
  to_openid: string
  from_nick: string
  to_nick: string
  battle_id: string
  // The opponent record's fromHint, shown in the confirmation.
  fromHint?: unknown
}

// True when the service took the gift; every other outcome has had its toast.
export async function sendGift(gift: Gift, parties: GiftParties): Promise<boolean> {
  const { confirm } = await showModal({ title: '确认打赏', content: giftConfirmText(gift, parties.fromHint), confirmText: '送出', cancelText: '再想想' })
  if (!confirm) return false
  try {
    const { fromHint: _hint, ...fields } = parties
    // One id per confirmed tap: a call that reaches the service twice pays once.
    const answer = await requestPostJSON({ url: 'signin/signin/send_gift.php', data: { ...fields, gift_type: gift.type, gift_id: randomHex() } })
    if (answer?.code === 0) {
      showToast(`已送出${gift.name}`)
      return true
    }
    showToast(typeof answer?.msg === 'string' && answer.msg ? answer.msg : '打赏失败')
  } catch {
    showToast('网络异常')
  }
  return false
}
