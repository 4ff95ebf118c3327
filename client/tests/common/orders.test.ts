import { describe, expect, it } from 'vitest'
import { createAccount, startNewBar } from '../../common/account'
import { decideBuy, openBuyDialog, placeBuy, type BuyOrder } from '../../common/buy-order'
import { maxBuyableShares, parseLots } from '../../common/lots'
import { marketAt, type TradeMarket } from '../../common/market'
import { limitPrices } from '../../common/price-limits'
import type { Account } from '../../common/record-types'
import { decideSell, openSellDialog, placeSell, type SellOrder } from '../../common/sell-order'
import { barsFromCloses } from './bars'

function market(price: number, previousClose?: number): TradeMarket {
  return { bar: undefined, date: '20240105', price, limits: limitPrices(previousClose, 0.1) }
}

function accountWith(fields: Partial<Account>): Account {
  return { ...createAccount(100000), ...fields }
}

const fraction = (f: number): BuyOrder & SellOrder => ({ kind: 'fraction', fraction: f })
const shares = (n: number): BuyOrder & SellOrder => ({ kind: 'shares', shares: n })

describe('largest buyable quantity in whole lots', () => {
  it.each([
    [100000, 10, 10000],
    [100000, 10.01, 9900],
    [999, 10, 0],
    [1000, 10, 100],
    // Cash left by earlier trades carries float error; the exact amount still buys its lot.
    [1032.9999999999998, 10.33, 100],
    [100000, 0, 0],
  ])('cash %d at %d → %d shares', (balance, price, expected) => {
    expect(maxBuyableShares(balance, price)).toBe(expected)
  })
})

describe('custom lots field', () => {
  it.each([
    ['3', 3],
    [' 12 ', 12],
    ['', null],
    ['0', null],
    ['-2', null],
    ['abc', null],
  ])('%j → %s', (text, lots) => {
    expect(parseLots(text)).toBe(lots)
  })
})

describe('buy decisions', () => {
  it.each([
    ['75% of 10,000', 100000, 10, fraction(0.75), { shares: 7500, ratio: 0.75 }],
    ['100% of 10,000', 100000, 10, fraction(1), { shares: 10000, ratio: 1 }],
    ['custom 2 lots of 10,000', 100000, 10, shares(200), { shares: 200, ratio: 0.02 }],
  ])('%s is accepted', (_, balance, price, order, expected) => {
    const account = accountWith({ balance })
    expect(openBuyDialog(account, price)).toBeNull()
    const outcome = decideBuy(account, market(price, price), order)
    expect(outcome).toEqual({ ok: true, trade: { date: '20240105', price, shares: expected.shares, action: '买入', ratio: expected.ratio } })
  })

  it.each([
    ['25% of 300 is no whole lot', 3000, 10, fraction(0.25), '购买数量必须是 100 股的整数倍'],
    ['cash below one lot, 100%', 999, 10, fraction(1), '购买数量必须是 100 股的整数倍'],
    ['cash below one lot, custom 1 lot', 999, 10, shares(100), '超出最大可买数量'],
    ['3 lots when 200 are buyable', 2000, 10, shares(300), '超出最大可买数量'],
    ['not a multiple of 100', 100000, 10, shares(150), '购买数量必须是 100 股的整数倍'],
  ])('%s: refused', (_, balance, price, order, text) => {
    const account = accountWith({ balance })
    openBuyDialog(account, price)
    expect(decideBuy(account, market(price, price), order)).toMatchObject({ ok: false, text, closeDialog: true })
  })

  it('refuses when cash fell below the cost after the dialog opened', () => {
    const account = accountWith({ balance: 100000 })
    openBuyDialog(account, 10)
    account.balance = 50000
    expect(decideBuy(account, market(10, 10), fraction(1))).toMatchObject({ ok: false, text: '资金不足，无法买入' })
  })

  it.each([
    [11, false],
    [10.99, true],
  ])('previous close 10 at limit 10%%, price %d: accepted %s', (price, accepted) => {
    const account = accountWith({})
    openBuyDialog(account, price)
    const outcome = decideBuy(account, market(price, 10), fraction(1))
    expect(outcome.ok).toBe(accepted)
    if (!outcome.ok) expect(outcome).toMatchObject({ text: '标的涨停，无法买入', closeDialog: false })
  })

  it('a missing bar (price 0) accepts nothing and adds no second toast', () => {
    const account = accountWith({})
    openBuyDialog(account, 0)
    expect(account.maxSharesToBuy).toBe(0)
    expect(decideBuy(account, market(0, 10), fraction(1))).toMatchObject({ ok: false, reason: 'noPrice', text: '' })
  })
})

describe('sell decisions', () => {
  it.each([
    ['50% of 300 is not rounded to lots', 300, fraction(0.5), 150, 0.5],
    ['75% of 1,000', 1000, fraction(0.75), 750, 0.75],
    ['25% of 100', 100, fraction(0.25), 25, 0.25],
    ['custom 1 lot of 400', 400, shares(100), 100, 0.25],
    ['closing sale of 150', 150, { kind: 'closing' } as const, 150, 1],
  ])('%s', (_, held, order, sold, ratio) => {
    const account = accountWith({ stockHeld: held })
    const outcome = decideSell(account, market(10, 10), order)
    expect(outcome).toMatchObject({ ok: true, trade: { shares: sold, ratio, action: '卖出' } })
  })

  it.each([
    ['2 lots when 150 are held', 150, shares(200), '超出当前持仓数量', true],
    ['custom quantity not in lots', 300, shares(150), '卖出数量必须是 100 股的整数倍', true],
    ['25% of 3 shares sells nothing', 3, fraction(0.25), '', true],
    ['nothing held', 0, fraction(1), '', true],
  ])('%s: refused', (_, held, order, text, closeDialog) => {
    const account = accountWith({ stockHeld: held })
    expect(decideSell(account, market(10, 10), order)).toMatchObject({ ok: false, text, closeDialog })
  })

  it.each([
    [9, false],
    [9.01, true],
  ])('previous close 10 at limit 10%%, price %d: accepted %s', (price, accepted) => {
    const outcome = decideSell(accountWith({ stockHeld: 100 }), market(price, 10), fraction(1))
    expect(outcome.ok).toBe(accepted)
    if (!outcome.ok) expect(outcome).toMatchObject({ text: '标的跌停，无法卖出', closeDialog: false })
  })

  it('the closing sale skips the day flags but not the limit-down test', () => {
    const account = accountWith({ stockHeld: 100, soldToday: true })
    expect(decideSell(account, market(10, 10), { kind: 'closing' }).ok).toBe(true)
    expect(decideSell(account, market(9, 10), { kind: 'closing' })).toMatchObject({ ok: false, text: '标的跌停，无法卖出' })
  })

  it('a sale carries the price of the most recent buy', () => {
    const account = accountWith({ stockHeld: 1000 })
    account.transactions = [
      { date: '20240104', price: 11, shares: 500, action: '买入', ratio: 1 },
      { date: '20240103', price: 12, shares: 500, action: '卖出', lastprice: 10, ratio: 0.5 },
      { date: '20240102', price: 10, shares: 1000, action: '买入', ratio: 1 },
    ]
    expect(decideSell(account, market(10, 10), fraction(1))).toMatchObject({ ok: true, trade: { lastprice: 11 } })
  })
})

describe('one trade per bar', () => {
  it('after a buy: no second buy, no sale; the next bar allows the sale', () => {
    const account = accountWith({})
    openBuyDialog(account, 10)
    expect(placeBuy(account, market(10, 10), fraction(0.5)).ok).toBe(true)
    expect(openBuyDialog(account, 10)).toMatchObject({ text: '当天已买入，不可当天重复买入' })
    expect(decideBuy(account, market(10, 10), fraction(0.5))).toMatchObject({ text: '当天已买入，不可当天重复买入' })
    expect(openSellDialog(account)).toMatchObject({ text: '当天已买入，不可当天卖出' })
    startNewBar(account)
    expect(openSellDialog(account)).toBeNull()
    expect(placeSell(account, market(10, 10), fraction(1)).ok).toBe(true)
  })

  it('after a sale: no buy and no second sale on that bar', () => {
    const account = accountWith({ stockHeld: 1000, canSell: true })
    expect(placeSell(account, market(10, 10), fraction(0.5)).ok).toBe(true)
    expect(openBuyDialog(account, 10)).toMatchObject({ text: '当天已卖出，不可当天买入' })
    expect(decideBuy(account, market(10, 10), fraction(1))).toMatchObject({ text: '当天已卖出，不可当天买入' })
    expect(openSellDialog(account)).toMatchObject({ text: '当天已卖出，不可再卖出' })
    expect(decideSell(account, market(10, 10), fraction(1))).toMatchObject({ text: '当天已卖出，不可再卖出' })
  })
})

describe('the market of the current bar', () => {
  const chartData = barsFromCloses([10, 11, 12])

  it('a trade on the first bar of the series has no limit to test', () => {
    const m = marketAt({ chartData, startIndex: 0, currentIndex: 0 }, '000001.SZ', '平安银行')
    expect(m).toMatchObject({ date: '20240101', price: 10, limits: null })
  })

  it('limits come from the previous bar of the chart', () => {
    const m = marketAt({ chartData, startIndex: 1, currentIndex: 1 }, '000001.SZ', '平安银行')
    expect(m).toMatchObject({ date: '20240103', price: 12, limits: { up: 12.1, down: 9.9 } })
  })

  it('a missing bar gives price 0 and the data-error toast', () => {
    const toasts: string[] = []
    const m = marketAt({ chartData, startIndex: 2, currentIndex: 1 }, '000001.SZ', '平安银行', (t) => toasts.push(t))
    expect(m.price).toBe(0)
    expect(toasts).toEqual(['数据异常，请检查'])
  })
})
