// The whole-series lines kept resumable: after feeding bars 0..N they equal the batch functions over
// those bars entry for entry, and one more bar costs a constant amount of work per line (MA and BOLL
// re-add their window). The training pages step with these; the latest values come from them too.
import { BOLLBatch } from './boll'
import { KDJBatch } from './kdj'
import type { IndicatorLists, LineFactories, LineSet } from './line-set'
import { createLineSet } from './line-set'
import { MABatch, VMABatch } from './ma'
import { MACDState } from './macd'
import { periodOrZero } from './period'
import { RSIState } from './rsi'

// MACD and RSI have no batch-only variant: their bar-by-bar states give the whole-series lines exactly.
const BATCH_LINES = {
  ma: (period) => new MABatch(periodOrZero(period)),
  vma: (period) => new VMABatch(periodOrZero(period)),
  rsi: (period) => new RSIState(period),
  macd: (fast, slow, signal) => new MACDState(fast, slow, signal),
  kdj: (n) => new KDJBatch(n),
  boll: (period, mult) => new BOLLBatch(period, mult),
} satisfies LineFactories

export type BatchLines = LineSet<typeof BATCH_LINES>

export function createBatchLines(settings: IndicatorLists): BatchLines {
  return createLineSet(settings, BATCH_LINES)
}
