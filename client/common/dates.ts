// Dates as 8-digit text YYYYMMDD.

// Local calendar date, as the record book keys its days.
export function ftime(date: Date): string {
  const month = String(date.getMonth() + 1).padStart(2, '0')
  const day = String(date.getDate()).padStart(2, '0')
  return `${date.getFullYear()}${month}${day}`
}

// The same day some years earlier (29 February rolls over to 1 March).
export function yearsBefore(date: Date, years: number): Date {
  const earlier = new Date(date.getTime())
  earlier.setFullYear(earlier.getFullYear() - years)
  return earlier
}
