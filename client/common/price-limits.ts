// Daily price limits of A-share stocks.

import { round2 } from './numbers'

// The limit as a fraction; the first matching rule wins.
export function getPercent(code: string | undefined, name: string | undefined): number {
  const c = code ?? ''
  if ((name ?? '').includes('ST')) return 0.05
  if (c.startsWith('688')) return 0.2
  if (c.startsWith('0') || c.startsWith('6')) return 0.1
  if (c.startsWith('3')) return 0.2
  if (c.startsWith('43') || c.startsWith('83') || c.startsWith('87')) return 0.3
  return 0.1
}

export interface LimitPrices {
  up: number
  down: number
}

// Without a previous close (the first bar of a series) no limit applies: null.
export function limitPrices(previousClose: number | undefined, percent: number): LimitPrices | null {
  if (previousClose === undefined || !Number.isFinite(previousClose) || previousClose <= 0) return null
  return {
    up: round2(previousClose * (1 + percent)),
    down: round2(previousClose * (1 - percent)),
  }
}

