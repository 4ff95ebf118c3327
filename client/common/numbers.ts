// Number reading and two-decimal rounding shared by the trading rules and the results engine.

// Stored records may carry numbers as decimal text; anything unreadable gives the fallback.
export function toNumber(value: unknown, fallback = 0): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : fallback
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value)
    return Number.isFinite(n) ? n : fallback
  }
  return fallback
}

// Half away from zero on the decimal value a person reads: 10.945 becomes 10.95 although the
// binary value of 10.945 lies just below it (plain toFixed would give 10.94).
function roundDecimals(value: number, decimals: number): number {
  if (!Number.isFinite(value)) return value
  const scale = 10 ** decimals
  const units = Math.round(Number((Math.abs(value) * scale).toPrecision(15)))
  return units === 0 ? 0 : (Math.sign(value) * units) / scale
}

export const round1 = (value: number): number => roundDecimals(value, 1)
export const round2 = (value: number): number => roundDecimals(value, 2)

export function fixed1(value: number): string {
  return round1(value).toFixed(1)
}

export function fixed2(value: number): string {
  return round2(value).toFixed(2)
}

// Folded rather than spread: a long list would overflow the argument list. 0 for an empty list.
export const largest = (values: readonly number[]): number => (values.length ? values.reduce((a, b) => Math.max(a, b)) : 0)
export const smallest = (values: readonly number[]): number => (values.length ? values.reduce((a, b) => Math.min(a, b)) : 0)

/** A fraction in percent without binary noise (100 × 0.07 is 7, not 7.000000000000001). */
export const percentText = (fraction: number): string => String(Number((100 * fraction).toPrecision(15)))
