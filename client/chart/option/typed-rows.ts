// Rows of numbers in one growing typed array. ECharts takes a typed array as series data without
// cloning it or looking at every item, which is what keeps a stepping update cheap at many bars.
export class TypedRows {
  private data: Float64Array
  private rows = 0

  constructor(readonly width: number, capacity = 256) {
    this.data = new Float64Array(width * capacity)
  }

  get length(): number {
    return this.rows
  }

  push(row: readonly number[]): void {
    const at = this.rows * this.width
    if (at + this.width > this.data.length) {
      const grown = new Float64Array(this.data.length * 2)
      grown.set(this.data)
      this.data = grown
    }
    for (let i = 0; i < this.width; i++) this.data[at + i] = row[i]
    this.rows += 1
  }

  // The rows so far. Rows are only ever added, so a view handed out earlier keeps its values.
  view(): Float64Array {
    return this.data.subarray(0, this.rows * this.width)
  }
}

// Typed series data has numbers only: a gap (null, "-", text that does not read) becomes NaN.
export function entryNumber(entry: unknown): number {
  if (typeof entry === 'number') return entry
  if (typeof entry === 'string' && entry.trim() !== '' && entry !== '-') return Number(entry)
  return NaN
}
