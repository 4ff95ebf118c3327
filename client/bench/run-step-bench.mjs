// Builds the benchmark page, serves it on a loopback port, runs it in Debian's Chromium and prints
// the per-step figures. Frame-rate limits are lifted so that "painted" means painted, not the next
// vsync tick. Run: node bench/run-step-bench.mjs (from client/).
// Options: --levers base,large,... (rendering settings side by side, see step-levers.ts; median of
// --runs runs, 3 by default), --sizes 1000,5000, and --webkit for WebKitGTK's MiniBrowser through
// WebKitWebDriver with compositing off, as the desktop window runs (under xvfb-run; --minibrowser-arg
// adds one of MiniBrowser's settings, e.g. --enable-2d-canvas-acceleration=false); --shots DIR
// (Chromium only) saves the chart of each lever after 1, 5 and 20 steps and with the tooltip.
import { mkdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { parseArgs } from 'node:util'
import { chromiumResult, servePage, webkitResult } from './bench-page.mjs'
import { formatTable } from './figures.mjs'

function table(figures) {
  const rows = [['bars', 'path', 'median ms', 'p95 ms', 'max ms', 'sync median ms', 'of it drawing ms']]
  for (const f of figures) {
    const path = { full: 'full rebuild', ours: 'stepping update' }[f.path] ?? f.path
    rows.push([String(f.bars), path, f.median.toFixed(2), f.p95.toFixed(2), f.max.toFixed(2), f.syncMedian.toFixed(2), f.drawMedian.toFixed(2)])
  }
  return formatTable(rows)
}

const { values: args } = parseArgs({
  options: {
    levers: { type: 'string' },
    runs: { type: 'string' },
    sizes: { type: 'string' },
    shots: { type: 'string' },
    webkit: { type: 'boolean' },
    'minibrowser-arg': { type: 'string', multiple: true, default: [] },
  },
})
const query = new URLSearchParams(['levers', 'runs', 'sizes', 'shots'].filter((name) => args[name]).map((name) => [name, args[name]]))
// WebKitWebDriver's screenshot does not answer with compositing off.
if (args.shots && args.webkit) throw new Error('--shots works in Chromium only')
if (args.shots) mkdirSync(args.shots, { recursive: true })

// The screenshot the bench page asks for, if any.
async function takeShot(page) {
  const shot = await page.evaluate(() => window.benchShot)
  if (!shot) return
  writeFileSync(join(args.shots, `${shot}.png`), await page.locator('#box').screenshot())
  await page.evaluate(() => delete window.benchShot)
}

const page = await servePage('step-bench.html')
try {
  const url = `${page.url}?${query}`
  const figures = await (args.webkit
    ? webkitResult(url, 'benchResult', { args: args['minibrowser-arg'] })
    : chromiumResult(url, 'benchResult', { whilePolling: args.shots ? takeShot : undefined }))
  if (figures.error) throw new Error(figures.error)
  if (args.shots) console.log(`screenshots in ${args.shots}`)
  else {
    console.log(`per-step time in ${args.webkit ? 'WebKitGTK (compositing off)' : 'Chromium'} (indicators + chart update until the next frame is painted)\n`)
    console.log(table(figures))
  }
} finally {
  page.stop()
}
