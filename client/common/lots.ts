// Whole lots: one lot is 100 shares.

export const LOT = 100

export const LOTS_PROMPT_TEXT = '请输入买卖手数'

// Tolerates the float error that accumulates in the cash, so that an exact all-in amount
// (cash 1,033.00 at 10.33) still buys its last lot.
const SHARE_EPSILON = 1e-9

export function maxBuyableShares(balance: number, price: number): number {
  if (!(price > 0) || !(balance > 0)) return 0
  const shares = Math.floor(balance / price + SHARE_EPSILON)
  return Math.floor(shares / LOT) * LOT
}

// The dialogs' custom field: a whole number of lots, or null for a missing, zero or negative one
// (the page then shows LOTS_PROMPT_TEXT).
export function parseLots(text: string | number | undefined): number | null {
  const lots = Number.parseInt(String(text ?? ''), 10)
  return Number.isFinite(lots) && lots > 0 ? lots : null
}
