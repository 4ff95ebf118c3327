// The result record computed with the whole-series functions.
import type { Bar } from '../bar'
import { calculateBOLL } from './boll'
import { calculateKDJ } from './kdj'
import type { IndicatorLists } from './line-set'
import { calculateMA, calculateVMA } from './ma'
import { calculateMACD } from './macd'
import { calculateRSI } from './rsi'
import type { IndicatorResult } from './types'

function perEntry<Entry>(list: readonly unknown[], line: (period: unknown) => Entry[]): Record<string, Entry[]> {
  const map: Record<string, Entry[]> = {}
  for (const period of list) map[String(period)] = line(period)
  return map
}

export function recalcAll(bars: readonly Bar[], settings: IndicatorLists): IndicatorResult {
  const [n, m1, m2] = settings.kdjList
  const kdj = calculateKDJ(bars, n, m1, m2)
  const [bollPeriod, mult] = settings.bollList
  const boll = calculateBOLL(bars, bollPeriod, mult)
  return {
    MA: perEntry(settings.maList, (p) => calculateMA(bars, p)),
    VMA: perEntry(settings.volList, (p) => calculateVMA(bars, p)),
    MACD: calculateMACD(bars, settings),
    RSI: perEntry(settings.rsiList, (p) => calculateRSI(bars, p)),
    KDJ: { k: kdj.map((e) => e.k), d: kdj.map((e) => e.d), j: kdj.map((e) => e.j) },
    BOLL: { upper: boll.map((e) => e.upper), middle: boll.map((e) => e.middle), lower: boll.map((e) => e.lower) },
  }
}
