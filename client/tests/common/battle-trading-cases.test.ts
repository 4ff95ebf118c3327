// The battle order rules as the client plays them, against the case table the service's own
// rules are tested with (service/tests/battle_rules_test.cpp), so that both judge alike.
import { readFileSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import { createAccount, startNewBar, updateNetAndRate } from '../../common/account'
import { openBuyDialog, placeBuy } from '../../common/buy-order'
import type { TradeMarket } from '../../common/market'
import { getPercent, limitPrices } from '../../common/price-limits'
import type { Account } from '../../common/record-types'
import { openSellDialog, placeSell } from '../../common/sell-order'

interface TradingCase {
  name: string
  code: string
  stockName: string
  closes: number[]
  orders: { bar: number; side: 'buy' | 'sell'; refusal: string }[]
  cash: number
  shares: number
  rate: number
}

const table = JSON.parse(readFileSync(new URL('../fixtures/trading-cases.json', import.meta.url), 'utf8')) as {
  cases: TradingCase[]
}

const BATTLE_FUNDS = 500000

// The client's refusal reasons in the table's words.
const REFUSALS: Record<string, string> = {
  boughtToday: 'sameBar',
  soldToday: 'sameBar',
  notLots: 'noLot',
}

function marketOf(c: TradingCase, bar: number): TradeMarket {
  return {
    bar: undefined,
    date: String(bar),
    price: c.closes[bar],
    limits: limitPrices(c.closes[bar - 1], getPercent(c.code, c.stockName)),
  }
}

function order(account: Account, c: TradingCase, bar: number, side: 'buy' | 'sell'): string {
  const market = marketOf(c, bar)
  const opened = side === 'buy' ? openBuyDialog(account, market.price) : openSellDialog(account)
  const outcome = opened ?? (side === 'buy' ? placeBuy : placeSell)(account, market, { kind: 'fraction', fraction: 1 })
  return outcome.ok ? 'none' : (REFUSALS[outcome.reason] ?? outcome.reason)
}

describe('battle order rules shared with the service', () => {
  it.each(table.cases.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    const account = createAccount(BATTLE_FUNDS)
    const refusals: string[] = []
    for (let bar = 1; bar < c.closes.length; bar++) {
      startNewBar(account)
      for (const o of c.orders.filter((o) => o.bar === bar)) refusals.push(order(account, c, bar, o.side))
    }
    updateNetAndRate(account, c.closes[c.closes.length - 1])
    expect(refusals).toEqual(c.orders.map((o) => o.refusal))
    expect(account.balance).toBeCloseTo(c.cash, 6)
    expect(account.stockHeld).toBe(c.shares)
    expect(account.totalReturnRate).toBe(c.rate)
  })
})
