// Programming errors stop loudly instead of drawing a wrong chart.
export function assert(condition: unknown, message: string): asserts condition {
  if (!condition) throw new Error(`chart: ${message}`)
}
