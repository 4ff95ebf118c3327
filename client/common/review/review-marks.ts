// The trade marks of a reviewed run (the start pin is the chart page's own): an arrow per trade, or for a battle a badge per
// trade of either player ("我" and "他"). A trade on a day the loaded bars lack gets no mark.
import { DATE, HIGH, LOW, type Bar } from '../../chart/bar'
import { buyMark, playerBadge, sellMark, type ChartMark } from '../../chart/option/marks'
import { BUY, type Transaction } from '../record-types'
import { barIndex, dayKey } from './review-record'

const ARROW_OFFSET = 6
const BADGE_SIZE = 18
const OWN_BADGE_OFFSET = 8
const OPPONENT_BADGE_OFFSET = 24

function marksOf(bars: readonly Bar[], trades: readonly Transaction[], mark: (trade: Transaction, bar: Bar) => ChartMark): ChartMark[] {
  const byDay = barIndex(bars)
  return trades.flatMap((trade) => {
    const bar = byDay.get(dayKey(trade.date))
    return bar === undefined ? [] : [mark(trade, bar)]
  })
}

export function tradeArrows(bars: readonly Bar[], trades: readonly Transaction[]): ChartMark[] {
  return marksOf(bars, trades, (trade, bar) =>
    trade.action === BUY
      ? buyMark(bar[DATE], bar[LOW], trade.ratio, { offset: ARROW_OFFSET })
      : sellMark(bar[DATE], bar[HIGH], trade.ratio, { offset: ARROW_OFFSET }),
  )
}

export function playerBadges(bars: readonly Bar[], trades: readonly Transaction[], player: '我' | '他'): ChartMark[] {
  const offset = player === '我' ? OWN_BADGE_OFFSET : OPPONENT_BADGE_OFFSET
  return marksOf(bars, trades, (trade, bar) => {
    const buy = trade.action === BUY
    const badge = playerBadge(bar[DATE], buy ? bar[LOW] : bar[HIGH], buy ? 'buy' : 'sell', player, {
      size: BADGE_SIZE,
      offsetY: buy ? offset : -offset,
    })
    return { ...badge, name: player }
  })
}
