// The camp's bar record and the two shapes the service may send a bar in.

export interface CampBar {
  date: string
  open: number
  high: number
  low: number
  close: number
  volume: number
  turnover: number
}

const decimal = (value: unknown): number => {
  const n = typeof value === 'number' ? value : parseFloat(String(value ?? ''))
  return Number.isFinite(n) ? n : 0
}

const integer = (value: unknown): number => {
  const n = typeof value === 'number' ? Math.trunc(value) : parseInt(String(value ?? ''), 10)
  return Number.isFinite(n) ? n : 0
}

const dateText = (value: unknown): string => (value === undefined || value === null ? '' : String(value).replace(/-/g, ''))

/** One bar from an object ({trade_date|date, open, high, low, close, vol|volume, amount|turnover}) or a list; null when neither. */
export function parseCampBar(raw: unknown): CampBar | null {
  if (Array.isArray(raw)) {
    const [date, open, high, low, close, volume, turnover] = raw
    return { date: dateText(date), open: decimal(open), high: decimal(high), low: decimal(low), close: decimal(close), volume: integer(volume), turnover: decimal(turnover) }
  }
  if (raw === null || typeof raw !== 'object') return null
  const o = raw as Record<string, unknown>
  if (!('trade_date' in o) && !('open' in o)) return null
  return {
    date: dateText(o.trade_date ?? o.date),
    open: decimal(o.open),
    high: decimal(o.high),
    low: decimal(o.low),
    close: decimal(o.close),
    volume: integer(o.vol ?? o.volume),
    turnover: decimal(o.amount ?? o.turnover),
  }
}

/** A bar list as the page keeps it; anything that is no bar is left out. */
export function parseCampBars(raw: unknown): CampBar[] {
  if (!Array.isArray(raw)) return []
  return raw.map(parseCampBar).filter((bar): bar is CampBar => bar !== null)
}
