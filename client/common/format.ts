// Formatting shared by the pages.
import { fixed2, toNumber } from './numbers'
import { ALL_WIN } from './record-types'

/** An amount in units of 10,000 with two decimals; "0" when missing or zero. */
export function formatWan(amount: unknown): string {
  const value = toNumber(amount)
  return value === 0 ? '0' : fixed2(value / 10000)
}

/** A rate in percent, as every figure of a run shows it: two decimals, from a number or decimal text. */
export const formatRate = (value: unknown): string => fixed2(toNumber(value))

/** The profit-loss ratio: "全胜" as it stands, any other value with two decimals. */
export const formatRatio = (value: unknown): string => (value === ALL_WIN ? ALL_WIN : fixed2(toNumber(value)))
