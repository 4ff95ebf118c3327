// The state of the battle page: the training page's chart and own account, plus the opponent's
// account and marks, the battle's identity and verdict, the clock label and the chat bubble.
import { reactive } from 'vue'
import { createAccount } from '../../../common/account'
import { BATTLE_CAPITAL } from '../../../common/battle/battle-orders'
import { START_LABEL } from '../../../common/battle/bar-clock'
import type { Account } from '../../../common/record-types'
import type { ChartMark } from '../../../chart/option/marks'
import { createTrainingPage, type TrainingPage } from '../../chart/training-page'

export interface BattleState {
  opponent: Account
  opponentBuySellPoints: ChartMark[]
  // The opponent's opening cash, from the service.
  funds: number
  pkid: string
  result: string
  other: string
  // An "end" from the service has arrived: the opponent's return stops changing.
  endReceived: boolean
  secondsRemaining: string
  bubble: string
  bubbleFading: boolean
  panelOpen: boolean
  giftBusy: boolean
}

// The own marks are the battle's round badges, not the training arrows.
export type BattlePage = Omit<TrainingPage, 'buySellPoints'> & BattleState & { buySellPoints: ChartMark[] }

export function createBattlePage(): BattlePage {
  // The training page is shallow-reactive: the fields added here are watched too.
  return Object.assign(createTrainingPage('portrait', BATTLE_CAPITAL), {
    opponent: reactive(createAccount(BATTLE_CAPITAL)),
    opponentBuySellPoints: [],
    funds: BATTLE_CAPITAL,
    pkid: '',
    result: '',
    other: '',
    endReceived: false,
    secondsRemaining: START_LABEL,
    bubble: '',
    bubbleFading: false,
    panelOpen: false,
    giftBusy: false,
  }) as BattlePage
}
