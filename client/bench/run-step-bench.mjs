// Builds the benchmark page, serves it on a loopback port, runs it in Debian's Chromium and prints
// the per-step figures. Run: node bench/run-step-bench.mjs (from client/).
import { chromium } from 'playwright-core'
import { CHROMIUM_FLAGS, servePage } from './bench-page.mjs'
import { formatTable } from './figures.mjs'

function table(figures) {
  const rows = [['bars', 'path', 'median ms', 'p95 ms', 'max ms', 'sync median ms']]
  for (const f of figures) {
    const path = f.path === 'full' ? 'full rebuild' : 'stepping update'
    rows.push([String(f.bars), path, f.median.toFixed(2), f.p95.toFixed(2), f.max.toFixed(2), f.syncMedian.toFixed(2)])
  }
  return formatTable(rows)
}

const page = await servePage('step-bench.html')
let browser
try {
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_FLAGS })
  const tab = await browser.newPage({ viewport: { width: 1100, height: 700 } })
  tab.on('pageerror', (error) => console.error('page error:', error.message))
  await tab.goto(page.url)
  const result = await tab.waitForFunction(() => window.benchResult, null, { timeout: 600000, polling: 500 })
  const figures = await result.jsonValue()
  if (figures.error) throw new Error(figures.error)
  console.log('per-step time (indicators + chart update until the next frame is painted)\n')
  console.log(table(figures))
} finally {
  await browser?.close()
  page.stop()
}
