// MACD: DIF = fast EMA − slow EMA from index `slow` on (0 before), DEA = EMA of the whole DIF line
// including its leading zeros, BAR = 2 × (DIF − DEA). Nothing is rounded; the warm-up holds zeros.
import type { Bar } from '../bar'
import { CLOSE } from '../bar'
import type { TrainingSettings } from '../settings'
import { EMAState } from './ema'
import { periodOrZero } from './period'
import type { MACDLines } from './types'

export class MACDState {
  readonly short: number
  readonly long: number
  readonly emaS: EMAState
  readonly emaL: EMAState
  readonly emaD: EMAState
  readonly dif: number[] = []
  readonly dea: number[] = []
  readonly bar: number[] = []
  private readonly valid: boolean

  constructor(short: unknown, long: unknown, signal: unknown) {
    this.short = periodOrZero(short)
    this.long = periodOrZero(long)
    this.valid = this.short > 0 && this.long > 0 && periodOrZero(signal) > 0
    this.emaS = new EMAState(short)
    this.emaL = new EMAState(long)
    this.emaD = new EMAState(signal)
  }

  add(close: number): void {
    const fast = this.emaS.add(close)
    const slow = this.emaL.add(close)
    const i = this.dif.length
    const dif = !this.valid || i < this.long ? 0 : fast - slow
    const dea = this.valid ? this.emaD.add(dif) : 0
    this.dif.push(dif)
    this.dea.push(dea)
    this.bar.push(2 * (dif - dea))
  }
}

export function calculateMACD(bars: readonly Bar[], settings: Pick<TrainingSettings, 'macdList'>): MACDLines {
  const [fast, slow, signal] = settings.macdList
  const state = new MACDState(fast, slow, signal)
  for (const bar of bars) state.add(bar[CLOSE])
  return { dif: state.dif, dea: state.dea, bar: state.bar }
}
