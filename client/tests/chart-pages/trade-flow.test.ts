// Trades on a chart page: dialogs, refusals in their order and texts, marks, the closing sale.
import { describe, expect, it } from 'vitest'
import { closingSale, pickFraction, showTradeDialog, tradeCustom } from '../../pages/chart/run-trades'
import { transactionRows } from '../../pages/chart/run-figures'
import { closesToBars, recordingContext, runPage } from './run-page'

// Start bar 20240105 (close 10); later bars 10.5, 11.55 (limit-up), 10.395 (limit-down).
const bars = closesToBars([9, 9.5, 9.8, 10, 10, 10.5, 11.55, 10.395, 10.4])
const start = '20240105'

function atStart() {
  const page = runPage(bars, start, '20240110')
  return { page, context: recordingContext(page) }
}

// Opens the dialog (which fixes the largest quantity) and presses a position button.
function buy(context: ReturnType<typeof recordingContext>, fraction: number): boolean {
  showTradeDialog(context, 'buy')
  return pickFraction(context, fraction)
}

function step(page: ReturnType<typeof runPage>): void {
  page.currentIndex += 1
  page.chartData.push(page.trainingData.shift()!)
  page.account.boughtToday = false
  page.account.soldToday = false
}

describe('buying', () => {
  it('buys half the largest quantity, marks it B50 and redraws', () => {
    const { page, context } = atStart()
    showTradeDialog(context, 'buy', { left: 10, top: 500 })
    expect(page.dialog).toMatchObject({ side: 'buy', anchor: { left: 10, top: 500 } })
    expect(page.account.maxSharesToBuy).toBe(10000)
    expect(pickFraction(context, 0.5)).toBe(true)
    expect(page.account).toMatchObject({ stockHeld: 5000, balance: 50000, canSell: true, boughtToday: true })
    expect(page.buySellPoints.map((m) => [m.name, m.coord, m.symbolOffset])).toEqual([['B50', [start, 9.9], [0, 10]]])
    expect(page.dialog.side).toBeNull()
    expect(context.redraw).toHaveBeenCalledOnce()
    expect(transactionRows(page.account.transactions)).toEqual([{ date: start, action: '买入', position: '仓位:50.0%', lots: '50.0手', price: '¥10.00' }])
  })

  it.each([
    ['a second buy on the bar', 'buy', '当天已买入，不可当天重复买入'],
    ['a sale of shares bought on the bar', 'sell', '当天已买入，不可当天卖出'],
  ])('refuses %s', (_, side, text) => {
    const { page, context } = atStart()
    buy(context, 0.25)
    showTradeDialog(context, side as 'buy' | 'sell')
    expect(context.toasts).toEqual([text])
    expect(page.dialog.side).toBeNull()
  })

  it('refuses a buy at the limit-up and keeps the dialog open', () => {
    const { page, context } = atStart()
    for (let i = 0; i < 3; i++) step(page)
    showTradeDialog(context, 'buy')
    expect(pickFraction(context, 1)).toBe(false)
    expect(context.toasts).toEqual(['标的涨停，无法买入'])
    expect(page.dialog.side).toBe('buy')
  })

  it.each([
    ['', '请输入买卖手数'],
    ['0', '请输入买卖手数'],
    ['101', '超出最大可买数量'],
  ])('custom lots %j: %s', (lots, text) => {
    const { page, context } = atStart()
    showTradeDialog(context, 'buy')
    page.dialog.lots = lots
    expect(tradeCustom(context)).toBe(false)
    expect(context.toasts).toEqual([text])
    expect(page.account.stockHeld).toBe(0)
  })

  it('buys on the first bar of a series, which has no previous close and so no limit', () => {
    const page = runPage(closesToBars([50, 50, 50]), '20240102', '20240104')
    const context = recordingContext(page)
    expect(page.startIndex).toBe(0)
    expect(buy(context, 1)).toBe(true)
    expect(page.account.stockHeld).toBe(2000)
    expect(context.toasts).toEqual([])
  })
})

describe('selling', () => {
  it('sells 100% on a later bar and marks it S100 above the high', () => {
    const { page, context } = atStart()
    buy(context, 0.5)
    step(page)
    showTradeDialog(context, 'sell')
    page.dialog.lots = ''
    expect(pickFraction(context, 1)).toBe(true)
    expect(page.account).toMatchObject({ stockHeld: 0, canSell: false, canBuy: true, soldToday: true })
    expect(page.buySellPoints.map((m) => [m.name, m.coord[1], m.symbolRotate])).toEqual([
      ['B50', 9.9, 0],
      ['S100', 10.1, 180],
    ])
  })

  it('keeps the holding when the last bar closes limit-down', () => {
    const { page, context } = atStart()
    buy(context, 1)
    for (let i = 0; i < 4; i++) step(page)
    closingSale(context)
    expect(context.toasts).toEqual(['标的跌停，无法卖出'])
    expect(page.account.stockHeld).toBe(10000)
  })
})
