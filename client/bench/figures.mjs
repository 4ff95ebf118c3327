// Figures the WebKitGTK benchmarks share: step-time quantiles and the memory of a process tree.
import { execFileSync } from 'node:child_process'

export const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(q * values.length))]

export const stepFigure = (times) =>
  `median ${quantile(times, 0.5).toFixed(1)} ms, p95 ${quantile(times, 0.95).toFixed(1)} ms, max ${Math.max(...times).toFixed(0)} ms`

// Resident memory (MiB) of every process below `pid`.
export function treeRss(pid) {
  const rows = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,rss=']).toString().trim().split('\n')
    .map((line) => line.trim().split(/\s+/).map(Number))
  const inTree = new Set([pid])
  for (let grew = true; grew;) {
    grew = false
    for (const [child, parent] of rows) if (inTree.has(parent) && !inTree.has(child)) grew = inTree.add(child)
  }
  return rows.filter(([p]) => inTree.has(p) && p !== pid).reduce((sum, [, , rss]) => sum + rss, 0) / 1024
}
