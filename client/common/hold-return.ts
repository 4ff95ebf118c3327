// What buying and holding a run's window would have returned: as many whole lots as the capital
// affords at the start bar's close, held to the last bar's close. The run's own rules apply: no buy
// on a limit-up start bar, and no fees, as in a run.

import { CLOSE, type Bar } from '../chart/bar'
import { maxBuyableShares } from './lots'
import { fixed2 } from './numbers'
import type { LimitPrices } from './price-limits'

// In percent of the capital with two decimals; "0.00" when nothing could be bought.
export function holdReturnRate(bars: readonly Bar[], capital: number, startLimits: LimitPrices | null): string {
  if (bars.length === 0 || !(capital > 0)) return fixed2(0)
  const buyPrice = Number(bars[0][CLOSE])
  const sellPrice = Number(bars[bars.length - 1][CLOSE])
  if (!(buyPrice > 0) || !(sellPrice > 0)) return fixed2(0)
  if (startLimits !== null && buyPrice >= startLimits.up) return fixed2(0)
  const shares = maxBuyableShares(capital, buyPrice)
  return fixed2(((shares * (sellPrice - buyPrice)) / capital) * 100)
}
