// Figures the WebKitGTK benchmarks share: step-time quantiles and the memory of a process tree.
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'

export const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(q * values.length))]

export const stepFigure = (times) =>
  `median ${quantile(times, 0.5).toFixed(1)} ms, p95 ${quantile(times, 0.95).toFixed(1)} ms, max ${Math.max(...times).toFixed(0)} ms`

// Every process below `pid` (not `pid` itself), with its resident memory (KiB) and command name.
function processesBelow(pid) {
  const rows = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,rss=,comm=']).toString().trim().split('\n')
    .map((line) => line.trim().split(/\s+/)).map(([p, parent, rss, name]) => [Number(p), Number(parent), Number(rss), name])
  const inTree = new Set([pid])
  for (let grew = true; grew;) {
    grew = false
    for (const [child, parent] of rows) if (inTree.has(parent) && !inTree.has(child)) grew = inTree.add(child)
  }
  return rows.filter(([p]) => inTree.has(p) && p !== pid).map(([p, , rss, name]) => ({ pid: p, rssKib: rss, name }))
}

// Resident memory (MiB) of every process below `pid`, by command name.
export function treeRssByName(pid) {
  const byName = {}
  for (const { rssKib, name } of processesBelow(pid)) byName[name] = (byName[name] ?? 0) + rssKib / 1024
  return byName
}

// The same memory (MiB) by kind: anonymous (heaps, JIT code, canvas stores), file-backed (libraries and fonts
// mapped in, which the kernel drops at will) and shared.
export function treeRssByKind(pid) {
  const kinds = { anon: 0, file: 0, shmem: 0 }
  for (const { pid: child } of processesBelow(pid)) {
    let status = ''
    try {
      status = readFileSync(`/proc/${child}/status`, 'utf8')
    } catch {
      continue // the process went away
    }
    for (const [field, kind] of [['RssAnon', 'anon'], ['RssFile', 'file'], ['RssShmem', 'shmem']]) {
      const kib = status.match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'))
      if (kib) kinds[kind] += Number(kib[1]) / 1024
    }
  }
  return kinds
}

// The whole of a by-name memory record (MiB).
export const totalMib = (byName) => Object.values(byName).reduce((sum, mib) => sum + mib, 0)

export const treeRss = (pid) => totalMib(treeRssByName(pid))

export const rssParts = (byName) => Object.entries(byName).filter(([, mib]) => mib >= 5)
  .map(([name, mib]) => `${name} ${mib.toFixed(0)}`).join(', ')

// Rows of text cells as columns aligned to the right, the first row the heading.
export function formatTable(rows) {
  const widths = rows[0].map((_, c) => Math.max(...rows.map((r) => r[c].length)))
  return rows.map((r) => r.map((cell, c) => cell.padStart(widths[c])).join('  ')).join('\n')
}
