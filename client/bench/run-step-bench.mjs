// Builds the benchmark page, serves it on a loopback port, runs it in Debian's Chromium and prints
// the per-step figures. Frame-rate limits are lifted so that "painted" means painted, not the next
// vsync tick. Run: node bench/run-step-bench.mjs (from client/).
import { createReadStream, mkdtempSync, rmSync } from 'node:fs'
import { createServer } from 'node:http'
import { tmpdir } from 'node:os'
import { extname, join, normalize } from 'node:path'
import { chromium } from 'playwright-core'
import { build } from 'vite'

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
  const rows = [['bars', 'path', 'median ms', 'p95 ms', 'max ms', 'sync median ms']]
  for (const f of figures) {
    const path = f.path === 'full' ? 'full rebuild' : 'stepping update'
    rows.push([String(f.bars), path, f.median.toFixed(2), f.p95.toFixed(2), f.max.toFixed(2), f.syncMedian.toFixed(2)])
  }
  const widths = rows[0].map((_, c) => Math.max(...rows.map((r) => r[c].length)))
  return rows.map((r) => r.map((cell, c) => cell.padStart(widths[c])).join('  ')).join('\n')
}

const out = mkdtempSync(join(tmpdir(), 'step-bench-'))
let server
let browser
try {
  await build({
    configFile: false,
    root: HERE,
    base: './',
    logLevel: 'warn',
    build: { outDir: out, emptyOutDir: true, rollupOptions: { input: join(HERE, 'step-bench.html') } },
  })
  server = await serve(out)
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: FLAGS })
  const page = await browser.newPage({ viewport: { width: 1100, height: 700 } })
  page.on('pageerror', (error) => console.error('page error:', error.message))
  await page.goto(`http://127.0.0.1:${server.address().port}/step-bench.html`)
  const result = await page.waitForFunction(() => window.benchResult, null, { timeout: 600000, polling: 500 })
  const figures = await result.jsonValue()
  if (figures.error) throw new Error(figures.error)
  console.log('per-step time (indicators + chart update until the next frame is painted)\n')
  console.log(table(figures))
} finally {
  await browser?.close()
  server?.close()
  rmSync(out, { recursive: true, force: true })
}
