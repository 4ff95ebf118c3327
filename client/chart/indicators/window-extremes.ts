// Highest or lowest value of the last `size` inputs in amortised constant time (a monotonic queue).
// Among equal values the newer one replaces the older, so the extreme survives as long as possible.
export class ExtremeQueue {
  readonly values: number[] = []
  readonly indexes: number[] = []
  private head = 0

  // `better(a, b)` is true when a beats b: a > b for the highest, a < b for the lowest.
  constructor(private readonly better: (a: number, b: number) => boolean) {}

  push(value: number, index: number, size: number): void {
    const { values, indexes } = this
    while (values.length > this.head && !this.better(values[values.length - 1], value)) {
      values.pop()
      indexes.pop()
    }
    values.push(value)
    indexes.push(index)
    while (indexes[this.head] <= index - size) this.head += 1
    // Drop the dead front now and then so the arrays stay as short as the window.
    if (this.head > 64 && this.head * 2 > values.length) {
      values.splice(0, this.head)
      indexes.splice(0, this.head)
      this.head = 0
    }
  }

  front(): number {
    return this.values[this.head]
  }
}

export const highestQueue = (): ExtremeQueue => new ExtremeQueue((a, b) => a > b)
export const lowestQueue = (): ExtremeQueue => new ExtremeQueue((a, b) => a < b)
