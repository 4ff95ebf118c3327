// The random page's draw: a random stock and a random window of N months. With the local list each
// pick is probed for enough bars; without it the service names a random stock.
import { hasLocalStocks, randomLocalStock, refreshStockList, stockDataEnd, type StockHit } from '../../../app/stock-list'
import { request } from '../../../app/request'
import { getDate } from '../../../chart/calendar'
import { lastWindowDay } from '../../../common/data-end'
import { randomWindow } from '../../../common/random-window'
import type { RunChoice } from '../train-start'

export const DRAW_ATTEMPTS = 6
/** The chart page refuses a run with fewer bars than this. */
export const ENOUGH_BARS = 20
const PROBE_TIMEOUT_MS = 8000
const HISTORY_DAYS = 180
export const NO_RANDOM_STOCK = '无法获取随机标的信息'

const FALLBACK: StockHit = { ts_code: '000001.SZ', name: '平安银行' }

export interface DrawOptions {
  now?: Date
  random?: () => number
}

/** The number of bars the chart page would load for the window; null when the probe tells nothing. */
export async function probeBars(code: string, startDate: string, endDate: string): Promise<number | null> {
  try {
    const answer = await request({
      url: 'stock.php',
      data: { code, start_date: getDate(startDate, HISTORY_DAYS), end_date: endDate },
      timeout: PROBE_TIMEOUT_MS,
    })
    return Array.isArray(answer) ? answer.length : null
  } catch {
    return null
  }
}

function choice(stock: StockHit | null | undefined, window: { startDate: string; endDate: string }): RunChoice {
  return {
    stockCode: stock?.ts_code || FALLBACK.ts_code,
    stockName: stock?.name || FALLBACK.name,
    startDate: window.startDate,
    endDate: window.endDate,
  }
}

async function drawFromLocalList(months: number, now: Date, random: () => number): Promise<RunChoice> {
  for (let attempt = 1; ; attempt++) {
    const stock = randomLocalStock(random)
    const window = randomWindow(months, now, random)
    const picked = choice(stock, window)
    // The last attempt is taken anyway: the chart page then explains the short data itself.
    if (attempt >= DRAW_ATTEMPTS) return picked
    const count = await probeBars(picked.stockCode, picked.startDate, picked.endDate)
    if (count === null || count >= ENOUGH_BARS) return picked
  }
}

async function drawFromService(months: number, now: Date, random: () => number): Promise<RunChoice> {
  let answer: unknown
  try {
    answer = await request({ url: 'ram_search.php' })
  } catch {
    throw new Error(NO_RANDOM_STOCK)
  }
  if (!Array.isArray(answer) || answer.length === 0) throw new Error(NO_RANDOM_STOCK)
  const stock = answer[Math.min(answer.length - 1, Math.floor(random() * answer.length))] as StockHit
  return choice(stock, randomWindow(months, now, random))
}

/** Draws a run; rejects with NO_RANDOM_STOCK when no stock can be had. */
export async function drawRandomRun(months: number, options: DrawOptions = {}): Promise<RunChoice> {
  const random = options.random ?? Math.random
  // A held list serves at once; only a client without one waits for the service's list.
  if (hasLocalStocks()) void refreshStockList()
  else await refreshStockList()
  // Windows end no later than the service's data.
  const now = lastWindowDay(stockDataEnd(), options.now ?? new Date())
  return hasLocalStocks() ? drawFromLocalList(months, now, random) : drawFromService(months, now, random)
}
