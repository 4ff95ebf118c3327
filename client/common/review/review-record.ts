// What the review page makes of a stored run: the trades it can trust, the goal verdict, the figures
// over the loaded bars, the comparison with a battle opponent and the report prompt.
import { DATE, HIGH, LOW, OPEN, CLOSE, type Bar } from '../../chart/bar'
import { compareGoal, goalsOf, goalUnit } from '../goals'
import { fixed2, largest, percentText, round2, smallest, toNumber } from '../numbers'
import { ALL_WIN, BUY, SELL, type GoalRecord, type ResultRecord, type Transaction } from '../record-types'
import { runLines } from '../report-prompt'

/** Reads as a number: a finite number or numeric text. */
const numeric = (value: unknown): boolean => !Number.isNaN(toNumber(value, NaN))

/**
 * Only trades the page can place and count: a date, a known action, a readable price and size.
 * Old or hand-edited records carry text where numbers belong; those become numbers.
 */
export function cleanTransactions(list: unknown): Transaction[] {
  if (!Array.isArray(list)) return []
  const kept: Transaction[] = []
  for (const item of list) {
    if (item === null || typeof item !== 'object') continue
    const t = item as Record<string, unknown>
    if (typeof t.date !== 'string' && typeof t.date !== 'number') continue
    const action = t.action === BUY ? BUY : t.action === SELL ? SELL : null
    if (String(t.date) === '' || action === null || !numeric(t.price) || !numeric(t.shares)) continue
    const price = toNumber(t.price)
    kept.push({
      date: String(t.date),
      price,
      shares: toNumber(t.shares),
      action,
      lastprice: toNumber(t.lastprice, price),
      ratio: toNumber(t.ratio, 1),
    })
  }
  return kept
}

export type TargetStatus = '无目标' | '全达标' | '部分达标' | '全未达标'

export function targetStatus(goals: readonly GoalRecord[], record: Partial<ResultRecord>): TargetStatus {
  if (goals.length === 0) return '无目标'
  const achieved = goals.filter((goal) => compareGoal(goal, record)).length
  if (achieved === goals.length) return '全达标'
  return achieved > 0 ? '部分达标' : '全未达标'
}

export interface SeriesFigures {
  closingPrice: string
  openPrice: string
  highPrice: string
  lowPrice: string
  change: number
  changeRate: number
  amplitude: number
}

export const NO_SERIES_FIGURES: SeriesFigures = {
  closingPrice: '--',
  openPrice: '--',
  highPrice: '--',
  lowPrice: '--',
  change: 0,
  changeRate: 0,
  amplitude: 0,
}

/** The header over the whole loaded series, history included, against the first bar's open. */
export function seriesFigures(bars: readonly Bar[]): SeriesFigures {
  if (bars.length === 0) return NO_SERIES_FIGURES
  const last = bars[bars.length - 1]
  const base = Number(bars[0][OPEN])
  const highest = largest(bars.map((bar) => Number(bar[HIGH])))
  const lowest = smallest(bars.map((bar) => Number(bar[LOW])))
  const change = round2(Number(last[CLOSE]) - base)
  const share = (value: number): number => (base ? round2((value / base) * 100) : 0)
  return {
    closingPrice: fixed2(Number(last[CLOSE])),
    openPrice: fixed2(Number(last[OPEN])),
    highPrice: fixed2(highest),
    lowPrice: fixed2(lowest),
    change,
    changeRate: share(Number(last[CLOSE]) - base),
    amplitude: share(highest - lowest),
  }
}

/** Dates of trades and bars compare by their first eight digits ("2024-01-05" is "20240105"). */
export const dayKey = (date: unknown): string => String(date ?? '').replace(/\D/g, '').slice(0, 8)

/** Bars by day key, to find the bar each trade was made on. */
export const barIndex = (bars: readonly Bar[]): Map<string, Bar> => new Map(bars.map((bar) => [dayKey(bar[DATE]), bar]))

export type Verdict = 'win' | 'lose' | 'draw'

export interface ComparisonRow {
  title: string
  own: string
  opponent: string
  ownVerdict: Verdict
  opponentVerdict: Verdict
}

// +1 when a is better, −1 when b is, 0 otherwise.
type Judge = (a: unknown, b: unknown) => number
const higher: Judge = (a, b) => Math.sign(toNumber(a) - toNumber(b))
const lower: Judge = (a, b) => -higher(a, b)
const higherRatio: Judge = (a, b) => {
  if (a === ALL_WIN || b === ALL_WIN) return a === b ? 0 : a === ALL_WIN ? 1 : -1
  return higher(a, b)
}

const verdictOf = (sign: number): Verdict => (sign > 0 ? 'win' : sign < 0 ? 'lose' : 'draw')
const shown = (value: unknown): string => (value === undefined || value === null ? '' : String(value))

/** The four figures of a battle side by side, each side marked better, worse or even. */
export function comparisonRows(own: Partial<ResultRecord>, opponent: Partial<ResultRecord>): ComparisonRow[] {
  const rows: [string, keyof ResultRecord, (value: unknown) => string, Judge][] = [
    ['绝对收益', 'totalReturnRate', (v) => `${fixed2(toNumber(v))}%`, higher],
    ['最大回撤', 'maxDrawdown', (v) => `${shown(v)}%`, lower],
    ['交易胜率', 'winRate', (v) => `${shown(v)}%`, higher],
    ['盈亏比', 'profitLossRatio', shown, higherRatio],
  ]
  return rows.map(([title, field, text, judge]) => {
    const sign = judge(own[field], opponent[field])
    return { title, own: text(own[field]), opponent: text(opponent[field]), ownVerdict: verdictOf(sign), opponentVerdict: verdictOf(-sign) }
  })
}

/** The opponent's record from the battle-detail answer; null for any other answer. */
export function opponentRecord(answer: unknown): Partial<ResultRecord> | null {
  const body = answer as { code?: unknown; user2_result?: unknown } | null
  if (body?.code !== 200) return null
  let parsed: unknown = body.user2_result
  if (typeof parsed === 'string') {
    try {
      parsed = JSON.parse(parsed)
    } catch {
      return null
    }
  }
  return parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as Partial<ResultRecord>) : null
}

export interface ReviewTradeRow {
  date: string
  action: string
  position: string
  lots: string
  price: string
}


export function reviewTradeRows(transactions: readonly Transaction[]): ReviewTradeRow[] {
  return transactions.map((t) => ({
    date: t.date,
    action: t.action,
    position: `仓位:${percentText(t.ratio)}%`,
    lots: `${Math.trunc(t.shares / 100)}手`,
    price: `¥${t.price}`,
  }))
}

/** The prompt of a saved run's report: its figures and cleaned trades, then its goals. */
export function reviewPrompt(record: Partial<ResultRecord>, transactions: readonly Transaction[]): string {
  const goals = goalsOf(record)
  const text = runLines({ ...record, transactions: [...transactions] }).join('\n')
  if (goals.length === 0) return text
  const goalLines = goals.map((goal) => `- ${goal.title}（目标值：${goal.value}${goalUnit(goal.name)}）`)
  return `${text}\n用户设定本次训练目标:\n${goalLines.join('\n')}`
}
