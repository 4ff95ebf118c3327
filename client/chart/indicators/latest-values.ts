// The newest entry of every indicator line, keyed by lower-case line names (ma5, vol, vma10, dif, k...);
// the value lines above the panes are filled from it.
import type { Bar } from '../bar'
import { VOLUME } from '../bar'
import { assert } from '../assert'
import type { IndicatorLists } from './line-set'
import { recalcAll } from './recalc-all'
import type { IndicatorResult } from './types'

export type LatestValues = Record<string, string | number | null>

const last = <T>(line: readonly T[] | undefined): T | null => (line && line.length > 0 ? line[line.length - 1] : null)

// MA keys only for periods above 0, built from the entry as stored; VMA and RSI keys for every entry.
export function latestFromResult(result: IndicatorResult, lastBar: Bar, settings: IndicatorLists): LatestValues {
  const latest: LatestValues = {}
  for (const p of settings.maList) if (Number(p) > 0) latest[`ma${p}`] = last(result.MA[String(p)])
  latest.vol = lastBar[VOLUME]
  for (const p of settings.volList) latest[`vma${p}`] = last(result.VMA[String(p)])
  latest.dif = last(result.MACD.dif)
  latest.dea = last(result.MACD.dea)
  latest.bar = last(result.MACD.bar)
  for (const p of settings.rsiList) latest[`rsi${p}`] = last(result.RSI[String(p)])
  latest.upper = last(result.BOLL.upper)
  latest.middle = last(result.BOLL.middle)
  latest.lower = last(result.BOLL.lower)
  latest.k = last(result.KDJ.k)
  latest.d = last(result.KDJ.d)
  latest.j = last(result.KDJ.j)
  return latest
}

export function getLatestValues(bars: readonly Bar[], settings: IndicatorLists): LatestValues {
  assert(bars.length > 0, 'latest values need at least one bar')
  return latestFromResult(recalcAll(bars, settings), bars[bars.length - 1], settings)
}
