// Service rows of "stock.php" → bar series. A row is [?, date, open, high, low, close, volume, ...].
import type { Bar } from './bar'

// The leading decimal number of a text, or a number as it is; anything else reads as NaN.
function readNumber(value: unknown): number {
  if (typeof value === 'number') return value
  if (typeof value === 'string') return parseFloat(value)
  return NaN
}

// The date stays as delivered; a numeric date becomes its digits so that text comparisons keep working.
function readDate(value: unknown): string {
  if (typeof value === 'string') return value
  return value === null || value === undefined ? '' : String(value)
}

// Bars whose values do not read stay in the series (NaN); only the period conversions drop them.
export function parseJSON(rows: unknown): Bar[] {
  if (!Array.isArray(rows)) return []
  const bars: Bar[] = []
  for (const row of rows) {
    if (typeof row !== 'object' || row === null) continue
    const r = row as Record<number, unknown>
    bars.push([readDate(r[1]), readNumber(r[2]), readNumber(r[5]), readNumber(r[4]), readNumber(r[3]), readNumber(r[6])])
  }
  return bars
}
