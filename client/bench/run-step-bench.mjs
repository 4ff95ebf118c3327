// Builds the benchmark page, serves it on a loopback port, runs it in Debian's Chromium and prints
// the per-step figures. Frame-rate limits are lifted so that "painted" means painted, not the next
// vsync tick. Run: node bench/run-step-bench.mjs (from client/).
// Options: --levers base,large,... (rendering settings side by side, see step-levers.ts; median of
// --runs runs, 3 by default), --sizes 1000,5000, and --webkit for WebKitGTK's MiniBrowser through
// WebKitWebDriver with compositing off, as the desktop window runs (under xvfb-run; --minibrowser-arg
// adds one of MiniBrowser's settings, e.g. --enable-2d-canvas-acceleration=false); --shots DIR
// (Chromium only) saves the chart of each lever after 1, 5 and 20 steps and with the tooltip.
import { createReadStream, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { createServer } from 'node:http'
import { tmpdir } from 'node:os'
import { extname, join, normalize } from 'node:path'
import { chromium } from 'playwright-core'
import { parseArgs } from 'node:util'
import { build } from 'vite'
import { startWebKit } from '../tests/webkit/webdriver.mjs'

const HERE = import.meta.dirname
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' }
const FLAGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-gpu-vsync', '--disable-frame-rate-limit',
]

function serve(root) {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '')
    const file = join(root, path === '/' ? 'step-bench.html' : path)
    const stream = createReadStream(file)
    stream.on('error', () => res.writeHead(404).end())
    stream.on('open', () => {
      res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' })
      stream.pipe(res)
    })
  })
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)))
}

function table(figures) {
  const rows = [['bars', 'path', 'median ms', 'p95 ms', 'max ms', 'sync median ms', 'of it drawing ms']]
  for (const f of figures) {
    const path = { full: 'full rebuild', ours: 'stepping update' }[f.path] ?? f.path
    rows.push([String(f.bars), path, f.median.toFixed(2), f.p95.toFixed(2), f.max.toFixed(2), f.syncMedian.toFixed(2), f.drawMedian.toFixed(2)])
  }
  const widths = rows[0].map((_, c) => Math.max(...rows.map((r) => r[c].length)))
  return rows.map((r) => r.map((cell, c) => cell.padStart(widths[c])).join('  ')).join('\n')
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

// The bench page's figures once it has put them on the window; meanwhile the screenshots it asks for.
async function inChromium(url) {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: FLAGS })
  try {
    const page = await browser.newPage({ viewport: { width: 1100, height: 700 } })
    page.on('pageerror', (error) => console.error('page error:', error.message))
    await page.goto(url)
    for (;;) {
      const { result, shot } = await page.evaluate(() => ({ result: window.benchResult, shot: window.benchShot }))
      if (result) return result
      if (shot) {
        writeFileSync(join(args.shots, `${shot}.png`), await page.locator('#box').screenshot())
        await page.evaluate(() => delete window.benchShot)
      }
      await new Promise((resolve) => setTimeout(resolve, 200))
    }
  } finally {
    await browser.close()
  }
}

async function inWebKit(url) {
  const webkit = await startWebKit({ width: 1100, height: 700, env: { WEBKIT_DISABLE_COMPOSITING_MODE: '1' }, args: args['minibrowser-arg'] })
  try {
    await webkit.go(url)
    return await webkit.until(() => webkit.evaluate('return window.benchResult ?? null'), 'the figures', 3600000)
  } finally {
    await webkit.stop()
  }
}

const out = mkdtempSync(join(tmpdir(), 'step-bench-'))
let server
try {
  await build({
    configFile: false,
    root: HERE,
    base: './',
    logLevel: 'warn',
    build: { outDir: out, emptyOutDir: true, rollupOptions: { input: join(HERE, 'step-bench.html') } },
  })
  server = await serve(out)
  const url = `http://127.0.0.1:${server.address().port}/step-bench.html?${query}`
  const figures = await (args.webkit ? inWebKit(url) : inChromium(url))
  if (figures.error) throw new Error(figures.error)
  if (args.shots) console.log(`screenshots in ${args.shots}`)
  else {
    console.log(`per-step time in ${args.webkit ? 'WebKitGTK (compositing off)' : 'Chromium'} (indicators + chart update until the next frame is painted)\n`)
    console.log(table(figures))
  }
} finally {
  server?.close()
  rmSync(out, { recursive: true, force: true })
}
