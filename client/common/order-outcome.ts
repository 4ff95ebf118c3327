// What an order decision hands back to the page: the trade to book, or why not.

import type { Transaction } from './record-types'

// Refusal toasts show for 2 s; the custom-lots prompt for 1.5 s.
export const TOAST_MS = 2000
export const LOTS_TOAST_MS = 1500

export interface Refusal<Reason extends string> {
  ok: false
  reason: Reason
  // The toast to show; empty when the refusal is silent.
  text: string
  closeDialog: boolean
}

export interface Accepted {
  ok: true
  trade: Transaction
}

export type OrderOutcome<Reason extends string> = Accepted | Refusal<Reason>

export function refuse<Reason extends string>(reason: Reason, text: string, closeDialog = true): Refusal<Reason> {
  return { ok: false, reason, text, closeDialog }
}
