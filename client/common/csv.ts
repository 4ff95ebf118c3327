// CSV text as spreadsheet programs read it: fields quoted when they hold a comma, quote or line
// break, lines ended by CRLF, and a byte-order mark so that Chinese text opens as UTF-8.

export const BOM = '\uFEFF'

const NUMBER = /^[-+]?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?%?$/i

/**
 * A cell a spreadsheet would run as a formula (=, +, -, @, or a tab or carriage return in front)
 * is kept as text by a leading apostrophe; plain numbers such as -3.5 stay numbers.
 */
export function safeCell(value: unknown): string {
  const text = value === undefined || value === null ? '' : String(value)
  if (/^[=+\-@\t\r]/.test(text) && !NUMBER.test(text)) return `'${text}`
  return text
}

function quoted(cell: string): string {
  return /[",\r\n]/.test(cell) ? `"${cell.replace(/"/g, '""')}"` : cell
}

/** The whole file's text, byte-order mark first. */
export function toCsv(rows: readonly (readonly unknown[])[]): string {
  return BOM + rows.map((row) => row.map((value) => quoted(safeCell(value))).join(',')).join('\r\n') + '\r\n'
}
