// Figures the WebKitGTK benchmarks share: step-time quantiles and the memory of a process tree.
import { execFileSync } from 'node:child_process'

export const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(q * values.length))]

export const stepFigure = (times) =>
  `median ${quantile(times, 0.5).toFixed(1)} ms, p95 ${quantile(times, 0.95).toFixed(1)} ms, max ${Math.max(...times).toFixed(0)} ms`

// Resident memory (MiB) of every process below `pid`, by command name.
export function treeRssByName(pid) {
  const rows = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,rss=,comm=']).toString().trim().split('\n')
    .map((line) => line.trim().split(/\s+/)).map(([p, parent, rss, name]) => [Number(p), Number(parent), Number(rss), name])
  const inTree = new Set([pid])
  for (let grew = true; grew;) {
    grew = false
    for (const [child, parent] of rows) if (inTree.has(parent) && !inTree.has(child)) grew = inTree.add(child)
  }
  const byName = {}
  for (const [p, , rss, name] of rows) if (inTree.has(p) && p !== pid) byName[name] = (byName[name] ?? 0) + rss / 1024
  return byName
}

export const treeRss = (pid) => Object.values(treeRssByName(pid)).reduce((sum, mib) => sum + mib, 0)

export const rssParts = (byName) => Object.entries(byName).filter(([, mib]) => mib >= 5)
  .map(([name, mib]) => `${name} ${mib.toFixed(0)}`).join(', ')

// Rows of text cells as columns aligned to the right, the first row the heading.
export function formatTable(rows) {
  const widths = rows[0].map((_, c) => Math.max(...rows.map((r) => r[c].length)))
  return rows.map((r) => r.map((cell, c) => cell.padStart(widths[c])).join('  ')).join('\n')
}
