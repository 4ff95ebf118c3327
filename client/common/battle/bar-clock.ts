// The battle's bar clock: a 100 ms ticker whose label runs from 0.30 to 0.00 and, after 30 ticks
// (3 s), starts over and reveals the next bar.

export const TICK_MS = 100
export const TICKS_PER_BAR = 30
const LABEL_EVERY = 3

export interface ClockTick {
  ticks: number
  // The label to show now, or null to keep the one shown.
  label: string | null
  advance: boolean
}

export const clockLabel = (ticks: number): string => `${((TICKS_PER_BAR - ticks) / 100).toFixed(2)}秒`

export const START_LABEL = clockLabel(0)

export function tick(ticks: number): ClockTick {
  const next = ticks + 1
  if (next >= TICKS_PER_BAR) return { ticks: 0, label: START_LABEL, advance: true }
  return { ticks: next, label: next % LABEL_EVERY === 0 ? clockLabel(next) : null, advance: false }
}
