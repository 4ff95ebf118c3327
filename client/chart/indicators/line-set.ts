// One object per settings record that holds a line source per indicator line and feeds them bar by bar.
// Two kinds share this shape: the bar-by-bar states (with their documented differences) and the
// resumable whole-series lines (exactly the batch functions' results, at constant cost per bar).
import type { Bar } from '../bar'
import { CLOSE, HIGH, LOW, VOLUME } from '../bar'
import type { PeriodEntry, TrainingSettings } from '../settings'
import type { BOLLLines, IndicatorResult, KDJLines, MACDLines, MAEntry, NumberEntry } from './types'

export interface ValueLine<Entry> {
  readonly data: Entry[]
  add(value: number): void
}

export interface MACDSource extends MACDLines {
  add(close: number): void
}

export interface KDJSource {
  readonly lines: KDJLines
  add(high: number, low: number, close: number): void
}

export interface BOLLSource {
  readonly lines: BOLLLines
  add(close: number): void
}

export interface LineFactories {
  ma(period: PeriodEntry): ValueLine<MAEntry>
  vma(period: PeriodEntry): ValueLine<NumberEntry>
  rsi(period: PeriodEntry): ValueLine<NumberEntry>
  macd(fast: PeriodEntry, slow: PeriodEntry, signal: PeriodEntry): MACDSource
  kdj(n: PeriodEntry, m1: PeriodEntry, m2: PeriodEntry): KDJSource
  boll(period: PeriodEntry, mult: PeriodEntry): BOLLSource
}

export interface PeriodLine<State> {
  period: PeriodEntry
  state: State
}

export type IndicatorLists = Pick<TrainingSettings, 'maList' | 'volList' | 'macdList' | 'rsiList' | 'kdjList' | 'bollList'>

export interface LineSet<F extends LineFactories> {
  readonly ma: PeriodLine<ReturnType<F['ma']>>[]
  readonly vma: PeriodLine<ReturnType<F['vma']>>[]
  readonly macd: ReturnType<F['macd']>
  readonly rsi: PeriodLine<ReturnType<F['rsi']>>[]
  readonly kdj: ReturnType<F['kdj']>
  readonly boll: ReturnType<F['boll']>
  readonly length: number
  addBar(bar: Bar): void
  // The live lines: they keep growing with later bars; callers must not change them.
  getResult(): IndicatorResult
}

function byPeriod<Entry>(lines: readonly PeriodLine<ValueLine<Entry>>[]): Record<string, Entry[]> {
  const map: Record<string, Entry[]> = {}
  for (const { period, state } of lines) map[String(period)] = state.data
  return map
}

export function createLineSet<F extends LineFactories>(settings: IndicatorLists, make: F): LineSet<F> {
  type Made<K extends keyof LineFactories> = ReturnType<F[K]>
  const ma = settings.maList.map((period) => ({ period, state: make.ma(period) as Made<'ma'> }))
  const vma = settings.volList.map((period) => ({ period, state: make.vma(period) as Made<'vma'> }))
  const rsi = settings.rsiList.map((period) => ({ period, state: make.rsi(period) as Made<'rsi'> }))
  const [fast, slow, signal] = settings.macdList
  const macd = make.macd(fast, slow, signal) as Made<'macd'>
  const [n, m1, m2] = settings.kdjList
  const kdj = make.kdj(n, m1, m2) as Made<'kdj'>
  const [bollPeriod, mult] = settings.bollList
  const boll = make.boll(bollPeriod, mult) as Made<'boll'>
  let length = 0
  const result: IndicatorResult = {
    MA: byPeriod<MAEntry>(ma),
    VMA: byPeriod<NumberEntry>(vma),
    MACD: { dif: macd.dif, dea: macd.dea, bar: macd.bar },
    RSI: byPeriod<NumberEntry>(rsi),
    KDJ: kdj.lines,
    BOLL: boll.lines,
  }
  return {
    ma,
    vma,
    macd,
    rsi,
    kdj,
    boll,
    get length() {
      return length
    },
    addBar(bar: Bar): void {
      const close = bar[CLOSE]
      for (const line of ma) line.state.add(close)
      for (const line of vma) line.state.add(bar[VOLUME])
      for (const line of rsi) line.state.add(close)
      macd.add(close)
      kdj.add(bar[HIGH], bar[LOW], close)
      boll.add(close)
      length += 1
    },
    getResult: () => result,
  }
}
