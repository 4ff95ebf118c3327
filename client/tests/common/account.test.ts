import { describe, expect, it } from 'vitest'
import { applyTrade, createAccount, initialCapital, lastprice, updateNetAndRate } from '../../common/account'
import { openBuyDialog, placeBuy } from '../../common/buy-order'
import type { TradeMarket } from '../../common/market'
import type { Transaction } from '../../common/record-types'
import { placeSell } from '../../common/sell-order'

const at = (price: number, date = '20240105'): TradeMarket => ({ bar: undefined, date, price, limits: null })

describe('starting capital from the settings', () => {
  it.each([
    [{ initCap: '500000.00' }, 500000],
    [{ initCap: '100000' }, 100000],
    [{ initCap: 'abc' }, 100000],
    [{ initCap: '0' }, 100000],
    ['', 100000],
    [null, 100000],
  ])('%j → %d', (settings, capital) => {
    expect(initialCapital(settings)).toBe(capital)
  })
})

describe('lastprice', () => {
  it.each<[string, Transaction[], number]>([
    ['no transaction', [], 0],
    ['only a sale', [{ date: '1', price: 12, shares: 1, action: '卖出', lastprice: 0, ratio: 1 }], 0],
    [
      'newest buy first',
      [
        { date: '3', price: 11, shares: 1, action: '买入', ratio: 1 },
        { date: '1', price: 10, shares: 1, action: '买入', ratio: 1 },
      ],
      11,
    ],
    ['price stored as text', [{ date: '1', price: '9.5' as unknown as number, shares: 1, action: '买入', ratio: 1 }], 9.5],
  ])('%s → %d', (_, transactions, price) => {
    expect(lastprice(transactions)).toBe(price)
  })
})

describe('revaluation', () => {
  it('holding profit is measured against the average of every buy, sold shares included', () => {
    const account = createAccount(100000)
    openBuyDialog(account, 10)
    placeBuy(account, at(10, '20240101'), { kind: 'shares', shares: 1000 })
    account.boughtToday = false
    openBuyDialog(account, 12)
    placeBuy(account, at(12, '20240102'), { kind: 'shares', shares: 1000 })
    account.boughtToday = false
    placeSell(account, at(12, '20240103'), { kind: 'shares', shares: 1000 })
    updateNetAndRate(account, 13.2)
    // Average 11 over both buys: 13.2 is 20% above it.
    expect(account.holdingProfitRate).toBe(20)
    expect(account).toMatchObject({ stockHeld: 1000, holdingFunds: 13200, netAssetValue: '103200.00', totalReturnRate: 3.2 })
  })

  it('nothing held: no holding profit, the net value is the cash', () => {
    const account = createAccount(100000)
    updateNetAndRate(account, 10)
    expect(account).toMatchObject({ holdingProfitRate: 0, holdingFunds: 0, netAssetValue: '100000.00', totalReturnRate: 0 })
  })
})

describe('control states', () => {
  it.each([
    ['a buy of the whole maximum disables buying', 1, false],
    ['a partial buy keeps buying enabled', 0.5, true],
  ])('%s', (_, fraction, canBuy) => {
    const account = createAccount(100000)
    openBuyDialog(account, 10)
    placeBuy(account, at(10), { kind: 'fraction', fraction })
    expect(account).toMatchObject({ canBuy, canSell: true, boughtToday: true, soldToday: false })
  })

  it.each([
    ['a sale of the whole holding disables selling', 1000, false],
    ['a partial sale keeps selling enabled', 500, true],
  ])('%s', (_, sold, canSell) => {
    const account = { ...createAccount(0), stockHeld: 1000, canBuy: false, canSell: true }
    applyTrade(account, { date: '1', price: 10, shares: sold, action: '卖出', lastprice: 9, ratio: sold / 1000 })
    expect(account).toMatchObject({ canSell, canBuy: true, soldToday: true, boughtToday: false, balance: sold * 10 })
  })

  it('transactions run newest first', () => {
    const account = createAccount(100000)
    openBuyDialog(account, 10)
    placeBuy(account, at(10, '20240101'), { kind: 'fraction', fraction: 0.5 })
    account.boughtToday = false
    placeSell(account, at(11, '20240102'), { kind: 'fraction', fraction: 1 })
    expect(account.transactions.map((t) => t.action)).toEqual(['卖出', '买入'])
    expect(account.balance).toBe(105000)
  })
})
