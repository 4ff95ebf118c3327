// The bots' trading rules: on each new bar a bot opponent ("bot_3" to "bot_7") decides from the
// closes shown so far whether to buy with its opening cash or sell all it holds.

import { round2 } from '../numbers'

export interface BotState {
  holding: boolean
  buyPrice: number
}

export interface BotBar {
  // Closes of the bars on the chart, oldest first; the last is the current bar.
  closes: readonly number[]
  // The daily limit as a fraction.
  limit: number
}

export interface BotMove {
  side: 'buy' | 'sell'
  quantity: number
}

const BOT_PREFIX = 'bot_'
const TRADING_BOTS = new Set(['bot_3', 'bot_4', 'bot_5', 'bot_6', 'bot_7'])
const STOP_MOVE = 0.05

export const isBot = (openid: string): boolean => openid.startsWith(BOT_PREFIX)
export const isTradingBot = (openid: string): boolean => TRADING_BOTS.has(openid)

// The simple moving average of the last n closes; undefined until n closes exist.
export function movingAverage(closes: readonly number[], n: number): number | undefined {
  if (closes.length < n) return undefined
  let sum = 0
  for (let i = closes.length - n; i < closes.length; i++) sum += closes[i]
  return sum / n
}

// A comparison with a missing average is false.
const above = (c: number, ma: number | undefined) => ma !== undefined && c > ma
const below = (c: number, ma: number | undefined) => ma !== undefined && c < ma
const atOrBelow = (c: number, ma: number | undefined) => ma !== undefined && c <= ma

function wantsBuy(bot: string, closes: readonly number[], limit: number): boolean {
  const c = closes[closes.length - 1]
  switch (bot) {
    case 'bot_3':
    case 'bot_4':
      return above(c, movingAverage(closes, 5))
    case 'bot_5':
      return above(c, movingAverage(closes, 20))
    case 'bot_6': {
      const previous = closes[closes.length - 2]
      const twoBack = closes[closes.length - 3]
      return previous !== undefined && twoBack !== undefined && previous >= round2(twoBack * (1 + limit))
    }
    case 'bot_7':
      return above(c, movingAverage(closes, 20)) && above(c, movingAverage(closes, 60))
    default:
      return false
  }
}

function wantsSell(bot: string, closes: readonly number[], buyPrice: number): boolean {
  const c = closes[closes.length - 1]
  const moved = buyPrice > 0 && Math.abs(c - buyPrice) / buyPrice >= STOP_MOVE
  switch (bot) {
    case 'bot_3':
      return moved
    case 'bot_4':
      return below(c, movingAverage(closes, 5))
    case 'bot_5':
    case 'bot_7':
      return atOrBelow(c, movingAverage(closes, 20))
    case 'bot_6':
      return moved || atOrBelow(c, movingAverage(closes, 5))
    default:
      return false
  }
}

// The bot's move on the current bar, or null. A buy takes floor(funds / close) shares (not lots) and
// must be below the limit-up price and a sale above the limit-down price (the limits as the user's
// trades see them), else it waits.
export function botMove(bot: string, state: BotState, bar: BotBar, funds: number, sharesHeld: number): BotMove | null {
  if (!isTradingBot(bot) || bar.closes.length === 0) return null
  const c = bar.closes[bar.closes.length - 1]
  const previous = bar.closes[bar.closes.length - 2]
  if (!state.holding) {
    const quantity = Math.floor(funds / c)
    if (quantity <= 0 || !wantsBuy(bot, bar.closes, bar.limit)) return null
    if (previous !== undefined && c >= round2(previous * (1 + bar.limit))) return null
    return { side: 'buy', quantity }
  }
  if (sharesHeld <= 0 || !wantsSell(bot, bar.closes, state.buyPrice)) return null
  if (previous !== undefined && c <= round2(previous * (1 - bar.limit))) return null
  return { side: 'sell', quantity: sharesHeld }
}

// The bot's state after its move went through.
export function afterBotMove(move: BotMove, close: number): BotState {
  return move.side === 'buy' ? { holding: true, buyPrice: close } : { holding: false, buyPrice: 0 }
}
