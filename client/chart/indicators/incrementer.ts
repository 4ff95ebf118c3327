// The bar-by-bar indicator object of the fast stepping path: one state per indicator line.
import { BOLLState } from './boll'
import { KDJState } from './kdj'
import type { IndicatorLists, LineFactories, LineSet } from './line-set'
import { createLineSet } from './line-set'
import { MACDState } from './macd'
import { MAState, VMAState } from './ma-state'
import { RSIState } from './rsi'

const STATES = {
  ma: (period) => new MAState(period),
  vma: (period) => new VMAState(period),
  rsi: (period) => new RSIState(period),
  macd: (fast, slow, signal) => new MACDState(fast, slow, signal),
  kdj: (n, m1, m2) => new KDJState(n, m1, m2),
  boll: (period, mult) => new BOLLState(period, mult),
} satisfies LineFactories

export type IndicatorIncrementer = LineSet<typeof STATES>

export function createIncrementer(settings: IndicatorLists): IndicatorIncrementer {
  return createLineSet(settings, STATES)
}
