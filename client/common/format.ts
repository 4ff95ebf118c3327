// Formatting shared by the pages.
import { fixed2, toNumber } from './numbers'

/** An amount in units of 10,000 with two decimals; "0" when missing or zero. */
export function formatWan(amount: unknown): string {
  const value = toNumber(amount)
  return value === 0 ? '0' : fixed2(value / 10000)
}
