import { describe, expect, it } from 'vitest'
import { createAccount, startNewBar, updateNetAndRate } from '../../common/account'
import { applyOpponentTrade, battleBuy, battleSell, BATTLE_CAPITAL, opponentAccount } from '../../common/battle/battle-orders'
import { afterBotMove, botMove, movingAverage, type BotState } from '../../common/battle/bot-rules'
import { tick, TICKS_PER_BAR } from '../../common/battle/bar-clock'
import type { TradeMarket } from '../../common/market'
import { limitPrices } from '../../common/price-limits'

const market = (price: number, previous?: number): TradeMarket => ({ bar: undefined, date: '20240105', price, limits: limitPrices(previous, 0.1) })

describe('own battle trades: all in, all out, one trade per bar', () => {
  it('buys whole lots with all the cash', () => {
    const account = createAccount(BATTLE_CAPITAL)
    const outcome = battleBuy(account, market(12.34, 12))
    expect(outcome.ok && outcome.trade.shares).toBe(40500)
    expect([account.canBuy, account.canSell, account.boughtToday]).toEqual([false, true, true])
  })

  it.each<[string, (a: ReturnType<typeof createAccount>) => void, number, number | undefined, 'buy' | 'sell', string]>([
    ['buy at the upper limit', () => {}, 11, 10, 'buy', '标的涨停，无法买入'],
    ['buy after a sale on the bar', (a) => Object.assign(a, { soldToday: true }), 10, 10, 'buy', '当天已卖出，不可当天买入'],
    ['sale at the lower limit', (a) => Object.assign(a, { stockHeld: 100 }), 9, 10, 'sell', '标的跌停，无法卖出'],
    ['sale on the bar of the buy', (a) => Object.assign(a, { stockHeld: 100, boughtToday: true }), 10, 10, 'sell', '当天已买入，不可当天卖出'],
    ['second sale on a bar', (a) => Object.assign(a, { stockHeld: 100, soldToday: true }), 10, 10, 'sell', '当天已卖出，不可再卖出'],
    ['buy without a lot of cash', (a) => Object.assign(a, { balance: 50 }), 10, 10, 'buy', '资金不足，无法买入'],
  ])('refuses a %s', (_name, prepare, price, previous, side, text) => {
    const account = createAccount(BATTLE_CAPITAL)
    prepare(account)
    const outcome = side === 'buy' ? battleBuy(account, market(price, previous)) : battleSell(account, market(price, previous))
    expect(outcome.ok ? '' : outcome.text).toBe(text)
  })

  it('sells everything on a later bar and reports the true account return', () => {
    const account = createAccount(BATTLE_CAPITAL)
    battleBuy(account, market(10, 10))
    startNewBar(account)
    const outcome = battleSell(account, market(11, 10))
    expect(outcome.ok && outcome.trade.shares).toBe(50000)
    expect(account.stockHeld).toBe(0)
    // +10 % then -5 % is +4.5 % of the account, not the +5 % a sum of steps would read.
    startNewBar(account)
    battleBuy(account, market(10, 10))
    startNewBar(account)
    battleSell(account, market(9.5, 10))
    expect(account.totalReturnRate).toBe(4.5)
  })
})

describe('opponent trades booked at the close of their bar', () => {
  it.each<[string, 'buy' | 'sell', number, number, number, number]>([
    ['buy as claimed', 'buy', 1000, 10, 1000, 500000 - 10000],
    ['buy cut to the cash', 'buy', 10_000_000, 10, 50000, 0],
    ['sale of more than held cut to the holding', 'sell', 5000, 10, 0, 500000],
  ])('%s', (_name, side, quantity, price, held, cash) => {
    const account = opponentAccount(createAccount(BATTLE_CAPITAL), 500000)
    if (side === 'sell') applyOpponentTrade(account, 'buy', 1000, '20240104', 10)
    applyOpponentTrade(account, side, quantity, '20240105', price)
    expect([account.stockHeld, account.balance]).toEqual([held, cash])
  })

  it.each([0, -5, Number.NaN])('ignores a quantity of %d', (quantity) => {
    const account = opponentAccount(createAccount(BATTLE_CAPITAL), 500000)
    expect(applyOpponentTrade(account, 'buy', quantity, '20240105', 10)).toBeNull()
  })

  it('values the opponent from its own funds against the battle capital', () => {
    const account = opponentAccount(createAccount(BATTLE_CAPITAL), 400000)
    updateNetAndRate(account, 10)
    expect(account.totalReturnRate).toBe(-20)
  })
})

const flat: BotState = { holding: false, buyPrice: 0 }
const rising = (n: number, from = 10) => Array.from({ length: n }, (_, i) => from + i * 0.1)

describe('bot rules', () => {
  it.each<[string, string, BotState, number[], number, 'buy' | 'sell' | null]>([
    ['bot_3 buys above MA5', 'bot_3', flat, rising(6), 0, 'buy'],
    ['bot_3 waits without five closes', 'bot_3', flat, rising(4), 0, null],
    ['bot_3 sells after a 5 % move', 'bot_3', { holding: true, buyPrice: 10 }, [10, 10, 10.5], 100, 'sell'],
    ['bot_3 holds inside 5 %', 'bot_3', { holding: true, buyPrice: 10 }, [10, 10, 10.4], 100, null],
    ['bot_4 sells below MA5', 'bot_4', { holding: true, buyPrice: 10 }, [11, 11, 11, 11, 10], 100, 'sell'],
    ['bot_5 buys above MA20', 'bot_5', flat, rising(20), 0, 'buy'],
    ['bot_5 sells at MA20', 'bot_5', { holding: true, buyPrice: 10 }, Array(20).fill(10), 100, 'sell'],
    ['bot_6 buys after a limit-up close', 'bot_6', flat, [10, 11, 11.2], 0, 'buy'],
    ['bot_6 waits after an ordinary close', 'bot_6', flat, [10, 10.5, 10.6], 0, null],
    ['bot_6 sells after a 5 % fall', 'bot_6', { holding: true, buyPrice: 11.2 }, [10, 11, 11.2, 10.6], 100, 'sell'],
    ['bot_7 needs MA60 too', 'bot_7', flat, rising(59), 0, null],
    ['bot_7 buys above MA20 and MA60', 'bot_7', flat, rising(60), 0, 'buy'],
    ['bot_1 never trades', 'bot_1', flat, rising(10), 0, null],
    ['a bot buy at the upper limit is refused', 'bot_3', flat, [10, 10, 10, 10, 10, 11], 0, null],
    ['a bot sale at the lower limit waits', 'bot_3', { holding: true, buyPrice: 10 }, [10, 10, 9], 100, null],
  ])('%s', (_name, bot, state, closes, held, side) => {
    expect(botMove(bot, state, { closes, limit: 0.1 }, 500000, held)?.side ?? null).toBe(side)
  })

  it('buys any number of shares with the opening funds and remembers the price', () => {
    const move = botMove('bot_4', flat, { closes: rising(6), limit: 0.1 }, 500000, 0)
    expect(move).toEqual({ side: 'buy', quantity: Math.floor(500000 / 10.5) })
    expect(afterBotMove(move!, 10.5)).toEqual({ holding: true, buyPrice: 10.5 })
  })

  it('averages the last n closes', () => {
    expect(movingAverage([1, 2, 3, 4, 5, 6], 5)).toBe(4)
    expect(movingAverage([1, 2], 5)).toBeUndefined()
  })
})

describe('bar clock', () => {
  it('labels 0.30 to 0.00 every third tick and advances after 3 s', () => {
    let ticks = 0
    const labels: string[] = []
    let advances = 0
    for (let i = 0; i < TICKS_PER_BAR * 2; i++) {
      const step = tick(ticks)
      ticks = step.ticks
      if (step.label) labels.push(step.label)
      if (step.advance) advances++
    }
    expect(advances).toBe(2)
    expect(labels.slice(0, 10)).toEqual(['0.27秒', '0.24秒', '0.21秒', '0.18秒', '0.15秒', '0.12秒', '0.09秒', '0.06秒', '0.03秒', '0.30秒'])
  })
})
