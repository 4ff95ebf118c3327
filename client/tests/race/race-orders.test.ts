// A race's trade dialogs on a page: which opening is refused with which text, the lot prompts per
// side, the closing sale's mark, and that the training run keeps its own texts.
import { describe, expect, it } from 'vitest'
import { finishTrades } from '../../common/race/race-finish'
import { RACE_ORDER_RULES } from '../../common/race/race-orders'
import { closingSale, pickFraction, showTradeDialog, tradeCustom } from '../../pages/chart/run-trades'
import type { TradeSide } from '../../pages/chart/trade-dialog'
import { closesToBars, recordingContext, runPage } from '../chart-pages/run-page'

// Start bar 20240105 (close 10), then 10.5, 10.8, 10.6.
const bars = closesToBars([9, 9.5, 9.8, 10, 10.5, 10.8, 10.6])

function pageWith(capital = 100000, race = true) {
  const page = runPage(bars, '20240105', '20240108', capital)
  const context = race ? { ...recordingContext(page), rules: RACE_ORDER_RULES } : recordingContext(page)
  return { page, context }
}

type Setup = 'none' | 'bought' | 'sold'

function afterTrade(setup: Setup, capital = 100000, race = true) {
  const { page, context } = pageWith(capital, race)
  if (setup !== 'none') {
    showTradeDialog(context, 'buy')
    pickFraction(context, 1)
  }
  if (setup === 'sold') {
    page.currentIndex += 1
    page.chartData.push(page.trainingData.shift()!)
    page.account.boughtToday = false
    showTradeDialog(context, 'sell')
    pickFraction(context, 0.5)
  }
  context.toasts.length = 0
  return { page, context }
}

describe('opening a race dialog', () => {
  it.each<[string, Setup, number, TradeSide, string | null]>([
    ['buy with cash for 10,000 shares', 'none', 100000, 'buy', null],
    ['buy with cash for one lot', 'none', 1000, 'buy', null],
    ['buy with cash short of one lot', 'none', 999, 'buy', '可用资金不足'],
    ['buy after a buy on the bar', 'bought', 100000, 'buy', '当天已买入，不可再买入'],
    ['buy after a sale on the bar', 'sold', 100000, 'buy', '当天已卖出，不可当天买入'],
    // The sale's refusal comes before the cash's.
    ['buy after a sale on the bar, short of cash', 'sold', 1000, 'buy', '当天已卖出，不可当天买入'],
    ['sell with nothing held', 'none', 100000, 'sell', '当前无持仓'],
    ['sell after a buy on the bar', 'bought', 100000, 'sell', '当天已买入，不可当天卖出'],
    ['sell after a sale on the bar', 'sold', 100000, 'sell', '当天已卖出，不可再卖出'],
  ])('%s', (_, setup, capital, side, text) => {
    const { page, context } = afterTrade(setup, capital)
    showTradeDialog(context, side)
    expect(context.toasts).toEqual(text === null ? [] : [text])
    expect(page.dialog.side).toBe(text === null ? side : null)
  })

  it('fixes the largest quantity for the dialog: 25% of 1,500 shares buys 300', () => {
    const { page, context } = pageWith(15000)
    showTradeDialog(context, 'buy')
    expect(page.account.maxSharesToBuy).toBe(1500)
    expect(pickFraction(context, 0.25)).toBe(true)
    expect(page.account.stockHeld).toBe(300)
  })
})

describe('the lots field of a race dialog', () => {
  it.each<[TradeSide, string, string]>([
    ['buy', '', '请输入买入手数'],
    ['buy', '0', '请输入买入手数'],
    ['buy', '-1', '请输入买入手数'],
    ['buy', '101', '超出最大可买数量'],
    ['sell', '', '请输入卖出手数'],
    ['sell', '0', '请输入卖出手数'],
    ['sell', '101', '超出当前持仓数量'],
  ])('%s %j: %s', (side, lots, text) => {
    const { page, context } = afterTrade(side === 'sell' ? 'bought' : 'none')
    page.account.boughtToday = false
    showTradeDialog(context, side)
    page.dialog.lots = lots
    expect(tradeCustom(context)).toBe(false)
    expect(context.toasts).toEqual([text])
  })
})

describe('the closing sale of a race', () => {
  it('sells everything as a "卖出" record marked 收盘平仓 above the high, reported to the service as a sale', () => {
    const { page, context } = afterTrade('bought')
    closingSale(context)
    expect(page.account.stockHeld).toBe(0)
    expect(page.account.transactions[0]).toMatchObject({ action: '卖出', shares: 10000, ratio: 1 })
    expect(page.buySellPoints.at(-1)).toMatchObject({ name: '收盘平仓', value: '收盘平仓', coord: ['20240105', 10.1], label: { formatter: '收盘平仓' }, itemStyle: { color: '#14b143' } })
    expect(finishTrades(page.account.transactions)).toEqual([
      { action: 'buy', date: '20240105', shares: 10000 },
      { action: 'sell', date: '20240105', shares: 10000 },
    ])
  })
})

// Beside the cases of the training run's own trade tests: what differs from a race.
describe('the training run keeps its own openings and texts', () => {
  it.each<[string, number, TradeSide]>([
    ['buy short of one lot', 999, 'buy'],
    ['sell with nothing held', 100000, 'sell'],
  ])('opens the dialog to %s, and prompts with its one lots text', (_, capital, side) => {
    const { page, context } = pageWith(capital, false)
    showTradeDialog(context, side)
    expect(page.dialog.side).toBe(side)
    expect(tradeCustom(context)).toBe(false)
    expect(context.toasts).toEqual(['请输入买卖手数'])
  })

  it('names the closing sale by its position', () => {
    const { page, context } = afterTrade('bought', 100000, false)
    closingSale(context)
    expect(page.buySellPoints.at(-1)?.name).toBe('S100')
  })
})
