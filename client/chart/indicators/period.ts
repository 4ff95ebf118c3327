// Periods are whole numbers of bars. Any other entry (0, cleared, text) gives a line that never
// leaves its warm-up, so a stray settings value draws nothing instead of NaN or Infinity.
export function toPeriod(entry: unknown): number | null {
  const n = typeof entry === 'number' ? entry : typeof entry === 'string' && entry.trim() !== '' ? Number(entry) : NaN
  return Number.isInteger(n) && n >= 1 ? n : null
}

// 0 stands for "not a period" in the states' period fields.
export const periodOrZero = (entry: unknown): number => toPeriod(entry) ?? 0

export function nullIfZero(value: number): number | null {
  return value === 0 ? null : value
}
