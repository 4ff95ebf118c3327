// A finished battle's two result records (own and opponent) and their post to the service, which
// keeps them beside its own verdict.
import { resultsHooks } from '../../../app/app'
import { requestPostJSON } from '../../../app/request'
import { storage } from '../../../app/storage'
import { DATE } from '../../../chart/bar'
import { closingRecord } from '../../../common/battle/battle-end'
import { getCurrentPrice } from '../../../common/market'
import { bot_CResults, pkCResults } from '../../../common/results'
import { closeBeforeStart, runWindowOf } from '../../chart/training-page'
import type { BattlePage } from './battle-page'

export interface Party {
  openid: string
  nickname: string
}

// The opponent's holding counts as sold at the last close, on its record only.
export function saveBattleRecords(page: BattlePage): void {
  const window = runWindowOf(page)
  const { account, opponent } = page
  const last = page.chartData[page.chartData.length - 1]
  const opponentTrades =
    opponent.stockHeld > 0 && last ? [closingRecord(opponent, String(last[DATE]), getCurrentPrice(page)), ...opponent.transactions] : opponent.transactions
  pkCResults(
    {
      ...window,
      totalReturnRate: account.totalReturnRate,
      netAssetValue: account.netAssetValue,
      totalInvestment: account.totalInvestment,
      transactions: account.transactions,
      previousClose: closeBeforeStart(page),
      pkid: page.pkid,
    },
    resultsHooks,
  )
  bot_CResults({ ...window, pkRate: opponent.totalReturnRate, pknetAssetValue: opponent.netAssetValue, pktotalInvestment: opponent.totalInvestment, pktransactions: opponentTrades })
}

// The reply is not read: the service's records come from its own verdict.
export function postBattleResult(page: Pick<BattlePage, 'pkid' | 'other'>, me: Party, rival: Party): void {
  void requestPostJSON({
    url: 'news/saveBattleResult.php',
    data: {
      pkid: page.pkid,
      user1_openid: me.openid,
      user1_nickname: me.nickname,
      user1_result: JSON.stringify(storage.get('results')),
      user2_openid: rival.openid,
      user2_nickname: rival.nickname,
      user2_result: JSON.stringify(storage.get('user2_results')),
      other: page.other,
    },
  }).catch(() => {})
}
