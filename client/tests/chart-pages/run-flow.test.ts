// The course of a run on a chart page: steps, the end with its record and summary, restart.
import { beforeEach, describe, expect, it } from 'vitest'
import { pages } from '../../app/navigation'
import { storage } from '../../app/storage'
import { nextDay, resetT, showEnd } from '../../pages/chart/run-flow'
import { pickFraction, showTradeDialog, tradeCustom } from '../../pages/chart/run-trades'
import { createTrainingPage, isTrading } from '../../pages/chart/training-page'
import { progressText } from '../../pages/chart/run-figures'
import { closesToBars, recordingContext, runPage } from './run-page'

const bars = closesToBars([9, 9.5, 9.8, 10, 10.2, 10.4, 10.3, 10.6])
// Start bar 20240105; three bars to reveal, through 20240108.
const window = () => runPage(bars, '20240105', '20240108')

beforeEach(() => {
  storage.clear()
  pages.relaunch('/pages/index/index')
})

describe('steps', () => {
  it('reveals one bar per step and counts down', () => {
    const page = window()
    const context = recordingContext(page)
    expect([progressText(page.currentIndex, page.totalTrainingDays), page.remainingDays]).toEqual(['进度 1/3', 3])
    page.account.boughtToday = true
    nextDay(context)
    expect([progressText(page.currentIndex, page.totalTrainingDays), page.remainingDays, page.chartData.length]).toEqual(['进度 2/3', 2, 5])
    expect(page.account.boughtToday).toBe(false)
    expect(context.updateChartData).not.toHaveBeenCalled() // no chart yet
    expect(context.revalue).toHaveBeenCalledOnce()
  })

  it.each(['week', 'month'] as const)('refuses a step in the %s view', (period) => {
    const page = window()
    const context = recordingContext(page)
    page.periodMode = period
    nextDay(context)
    expect(context.toasts).toEqual(['请先切回日K再继续训练'])
    expect(page.currentIndex).toBe(0)
  })
})

describe('the end of a run', () => {
  it('sells the holding at the last close, files the record once and opens the summary on top', () => {
    const page = window()
    Object.assign(page, { fromActivity: true, activityId: 'a1', activityType: 'weekly' })
    const context = recordingContext(page)
    showTradeDialog(context, 'buy')
    pickFraction(context, 0.5)
    for (let i = 0; i < 3; i++) nextDay(context)
    expect(page).toMatchObject({ isProcessing: true, canNext: false, remainingDays: 0 })
    expect(page.account.stockHeld).toBe(0)
    expect(page.account.transactions.map((t) => [t.action, t.date, t.ratio])).toEqual([
      ['卖出', '20240108', 1],
      ['买入', '20240105', 0.5],
    ])
    const results = storage.get('results')
    expect(results).toMatchObject({ startDate: '20240105', endDate: '20240108', trainingDays: 4, tradeCount: 2, stockCode: '000001.SZ' })
    expect(Object.values(storage.get('allResults')).flat()).toHaveLength(1)
    expect(pages.current?.route).toBe('pages/summary/summary')
    expect(pages.current?.query).toEqual({ fromActivity: 'true', activityId: 'a1', activityType: 'weekly' })
    // A second end request changes nothing.
    showEnd(context)
    nextDay(context)
    expect(Object.values(storage.get('allResults')).flat()).toHaveLength(1)
    expect(progressText(page.currentIndex, page.totalTrainingDays)).toBe('进度 3/3')
  })

  it.each([
    // 10,000 shares at the start close 10.00 (limit-up 10.78 after 9.80), worth 10.30 at the end.
    ['an ordinary start bar', bars, '20240105', '20240108', '3.00'],
    // The start bar closes at 11.00, the limit-up after 10.00: holding never gets to buy.
    ['a limit-up start bar', closesToBars([10, 11, 12]), '20240103', '20240104', '0.00'],
  ])('records the return of holding the window: %s', (_, series, startDate, endDate, rate) => {
    const page = runPage(series, startDate, endDate)
    const context = recordingContext(page)
    while (isTrading(page)) nextDay(context)
    expect(storage.get('results').holdReturnRate).toBe(rate)
  })

  it('trades nothing once ended, as when coming back from the summary, until a restart', () => {
    const page = window()
    const context = recordingContext(page)
    storage.set('selectedData', bars)
    for (let i = 0; i < 3; i++) nextDay(context)
    expect(page.account.canBuy).toBe(true)
    expect(isTrading(page)).toBe(false)
    showTradeDialog(context, 'buy')
    expect(page.dialog.side).toBeNull()
    // A dialog left open when the run ended places no order either.
    page.dialog.side = 'buy'
    expect(pickFraction(context, 1)).toBe(false)
    Object.assign(page.dialog, { side: 'buy', lots: '1' })
    expect(tradeCustom(context)).toBe(false)
    expect(page.dialog.side).toBeNull()
    expect(page.account.transactions).toEqual([])
    resetT(context)
    expect(isTrading(page)).toBe(true)
  })

  it('ends at the first step when there is no bar to reveal', () => {
    const page = runPage(bars, '20240109', '20240109')
    expect(page.remainingDays).toBe(0)
    nextDay(recordingContext(page))
    expect(storage.get('results')).toMatchObject({ trainingDays: 1 })
  })
})

describe('restart', () => {
  it('replays the same window from the start bar with the capital of the settings', () => {
    const page = window()
    const context = recordingContext(page)
    storage.set('selectedData', bars)
    storage.set('settings', { initCap: '500000' })
    for (let i = 0; i < 3; i++) nextDay(context)
    resetT(context)
    expect(page).toMatchObject({ currentIndex: 0, remainingDays: 3, canNext: true, isProcessing: false, periodMode: 'day' })
    expect(page.chartData.length).toBe(4)
    expect(page.account).toMatchObject({ balance: 500000, totalInvestment: 500000, stockHeld: 0, transactions: [], canBuy: true, canSell: false })
    expect(page.TtrainingData.length).toBe(4)
  })

  it('a window that never loaded (too little data) neither steps, trades nor restarts into another stock', () => {
    const page = createTrainingPage('portrait', 100000)
    const context = recordingContext(page)
    storage.set('selectedData', bars) // left by an earlier run
    expect(isTrading(page)).toBe(false)
    nextDay(context)
    showTradeDialog(context, 'buy')
    resetT(context)
    expect(page.dialog.side).toBeNull()
    expect(page.chartData).toEqual([])
    expect(storage.get('results')).toBe('')
    expect(context.toasts).toEqual(['缓存数据无效，请重新加载'])
    expect(progressText(page.currentIndex, page.totalTrainingDays)).toBe('进度 0/0')
  })

  it('refuses without the stored series', () => {
    const page = window()
    const context = recordingContext(page)
    resetT(context)
    expect(context.toasts).toEqual(['缓存数据无效，请重新加载'])
  })
})
