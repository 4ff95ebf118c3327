// The openings and prompts of a page's trade dialogs. The order decisions themselves (buy-order,
// sell-order) are shared; a race opens its dialogs and prompts with texts of its own.

import { openBuyDialog } from './buy-order'
import { LOTS_PROMPT_TEXT } from './lots'
import type { Refusal } from './order-outcome'
import type { Account } from './record-types'
import { openSellDialog } from './sell-order'

export interface OrderRules {
  // Refuses the dialog, or fixes maxSharesToBuy for it.
  openBuy(account: Account, price: number): Refusal<string> | null
  openSell(account: Account): Refusal<string> | null
  // The custom field's toast when it holds no positive whole number of lots.
  lotsPrompt: Record<'buy' | 'sell', string>
  // The closing sale's mark name; without one it is named by its position ("S100").
  closingMark?: string
}

export const TRAINING_ORDER_RULES: OrderRules = {
  openBuy: openBuyDialog,
  openSell: openSellDialog,
  lotsPrompt: { buy: LOTS_PROMPT_TEXT, sell: LOTS_PROMPT_TEXT },
}
