// The buy and sell dialogs: which one is open, where, the custom lots field, and their texts.
import { LOT, parseLots } from '../../common/lots'
import type { Account } from '../../common/record-types'

export type TradeSide = 'buy' | 'sell'

export const POSITION_CHOICES = [
  { label: '100%', fraction: 1, key: '1' },
  { label: '75%', fraction: 0.75, key: '2' },
  { label: '50%', fraction: 0.5, key: '3' },
  { label: '25%', fraction: 0.25, key: '4' },
] as const

// Where the dialog sits: above the control that opened it (portrait page), or centred.
export interface DialogAnchor {
  left: number
  top: number
}

export interface TradeDialogState {
  side: TradeSide | null
  lots: string
  anchor: DialogAnchor | null
}

export const closedDialog = (): TradeDialogState => ({ side: null, lots: '', anchor: null })

export function openDialog(state: TradeDialogState, side: TradeSide, anchor: DialogAnchor | null): void {
  state.side = side
  state.lots = ''
  state.anchor = anchor
}

export function closeDialog(state: TradeDialogState): void {
  Object.assign(state, closedDialog())
}

export const dialogTitle = (side: TradeSide): string => (side === 'buy' ? '选择买入仓位' : '选择卖出仓位')

export function dialogLines(side: TradeSide, account: Pick<Account, 'maxSharesToBuy' | 'stockHeld'>): string[] {
  const holding = `当前持仓：${account.stockHeld} 股`
  return side === 'buy' ? [`最大可买：${account.maxSharesToBuy} 股`, holding] : [holding]
}

export const customButtonText = (side: TradeSide): string => (side === 'buy' ? '买入' : '卖出')

// The custom row's quantity in shares; null when the field holds no positive whole number of lots.
export function customShares(text: string): number | null {
  const lots = parseLots(text)
  return lots === null ? null : lots * LOT
}
