// Buying and selling on a chart page: the dialogs open or refuse, an order is decided by the trading
// rules, an accepted trade gets its mark and the chart is redrawn.
import { getCurrentPrice, marketAt } from '../../common/market'
import { placeBuy, type BuyOrder } from '../../common/buy-order'
import { LOTS_TOAST_MS, TOAST_MS, type OrderOutcome } from '../../common/order-outcome'
import { TRAINING_ORDER_RULES, type OrderRules } from '../../common/order-rules'
import { placeSell, type SellOrder } from '../../common/sell-order'
import { tradeMark } from '../../common/trade-marks'
import type { DialogAnchor, TradeSide } from './trade-dialog'
import { closeDialog, customShares, openDialog } from './trade-dialog'
import { isTrading, type TrainingPage } from './training-page'

export interface TradeContext {
  page: TrainingPage
  toast(text: string, duration?: number): void
  // Redraws the chart with the page's marks (and revalues).
  redraw(): void
  // The training run's when absent.
  rules?: OrderRules
}

const rulesOf = (context: TradeContext): OrderRules => context.rules ?? TRAINING_ORDER_RULES

const market = ({ page, toast }: TradeContext) => marketAt(page, page.stockCode, page.stockName, toast)

function settle(context: TradeContext, outcome: OrderOutcome<string>, markName?: string): boolean {
  const { page, toast } = context
  if (!outcome.ok) {
    if (outcome.text !== '') toast(outcome.text, TOAST_MS)
    if (outcome.closeDialog) closeDialog(page.dialog)
    return false
  }
  const bar = page.chartData[page.startIndex + page.currentIndex]
  page.buySellPoints = [...page.buySellPoints, tradeMark(outcome.trade, bar, page.layout, markName)]
  closeDialog(page.dialog)
  context.redraw()
  return true
}

export function showTradeDialog(context: TradeContext, side: TradeSide, anchor: DialogAnchor | null = null): void {
  const { page, toast } = context
  if (!isTrading(page)) return
  const rules = rulesOf(context)
  const refusal = side === 'buy' ? rules.openBuy(page.account, getCurrentPrice(page, toast)) : rules.openSell(page.account)
  if (refusal !== null) {
    if (refusal.text !== '') toast(refusal.text, TOAST_MS)
    return
  }
  openDialog(page.dialog, side, anchor)
}

export const buyStock = (context: TradeContext, order: BuyOrder): boolean => settle(context, placeBuy(context.page.account, market(context), order))

export const sellStock = (context: TradeContext, order: SellOrder): boolean => settle(context, placeSell(context.page.account, market(context), order))

// A dialog left open when the run ended (or never started) places no order.
function dialogOrderAllowed({ page }: TradeContext): boolean {
  if (isTrading(page)) return true
  closeDialog(page.dialog)
  return false
}

// A position button of the open dialog.
export function pickFraction(context: TradeContext, fraction: number): boolean {
  if (!dialogOrderAllowed(context)) return false
  const order = { kind: 'fraction', fraction } as const
  return context.page.dialog.side === 'sell' ? sellStock(context, order) : buyStock(context, order)
}

// The dialog's custom row: a whole number of lots.
export function tradeCustom(context: TradeContext): boolean {
  if (!dialogOrderAllowed(context)) return false
  const { side, lots } = context.page.dialog
  const shares = customShares(lots)
  if (shares === null) {
    context.toast(rulesOf(context).lotsPrompt[side === 'sell' ? 'sell' : 'buy'], LOTS_TOAST_MS)
    return false
  }
  const order = { kind: 'shares', shares } as const
  return side === 'sell' ? sellStock(context, order) : buyStock(context, order)
}

// At the end of a run the holding is sold at the newest close; a limit-down bar keeps it.
export function closingSale(context: TradeContext): void {
  if (context.page.account.stockHeld <= 0) return
  settle(context, placeSell(context.page.account, market(context), { kind: 'closing' }), rulesOf(context).closingMark)
}
