// Builds a benchmark page of bench/ with vite, serves the result on a loopback port and reads its
// figures back from Chromium or WebKitGTK.
import { createReadStream, mkdtempSync, rmSync } from 'node:fs'
import { createServer } from 'node:http'
import { tmpdir } from 'node:os'
import { extname, join, normalize } from 'node:path'
import { chromium } from 'playwright-core'
import { build } from 'vite'
import { startWebKit } from '../tests/webkit/webdriver.mjs'

const HERE = import.meta.dirname
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' }

// Headless Chromium's flags: frame-rate limits lifted so that "painted" means painted, not the next
// vsync tick.
const CHROMIUM_FLAGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-gpu-vsync', '--disable-frame-rate-limit',
]

function serve(root, index) {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '')
    const file = join(root, path === '/' ? index : path)
    const stream = createReadStream(file)
    stream.on('error', () => res.writeHead(404).end())
    stream.on('open', () => {
      res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' })
      stream.pipe(res)
    })
  })
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)))
}

// `html`: the page's file name in bench/. Returns its address and a stop().
export async function servePage(html) {
  const out = mkdtempSync(join(tmpdir(), 'bench-page-'))
  try {
    await build({
      configFile: false,
      root: HERE,
      base: './',
      logLevel: 'warn',
      build: { outDir: out, emptyOutDir: true, rollupOptions: { input: join(HERE, html) } },
    })
    const server = await serve(out, html)
    return {
      url: `http://127.0.0.1:${server.address().port}/${html}`,
      stop: () => {
        server.close()
        rmSync(out, { recursive: true, force: true })
      },
    }
  } catch (error) {
    rmSync(out, { recursive: true, force: true })
    throw error
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms))
// Seldom, so that reading does not weigh on the steps being measured.
const POLL_MS = 1000

// The figures the page at `url` puts on `window[name]`, in headless Chromium. `whilePolling(page)` runs
// between reads (a screenshot the page asks for); `withResult(page)` once the figures are there.
export async function chromiumResult(url, name, { whilePolling, withResult } = {}) {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_FLAGS })
  try {
    const page = await browser.newPage({ viewport: { width: 1100, height: 700 } })
    page.on('pageerror', (error) => console.error('page error:', error.message))
    await page.goto(url)
    for (;;) {
      const result = await page.evaluate((key) => window[key], name)
      if (result) {
        await withResult?.(page)
        return result
      }
      await whilePolling?.(page)
      await sleep(whilePolling ? 200 : POLL_MS)
    }
  } finally {
    await browser.close()
  }
}

// The same in WebKitGTK's MiniBrowser through WebKitWebDriver, compositing off as in the desktop
// window; `args`: MiniBrowser settings.
export async function webkitResult(url, name, { height = 700, args = [] } = {}) {
  const webkit = await startWebKit({ width: 1100, height, env: { WEBKIT_DISABLE_COMPOSITING_MODE: '1' }, args })
  try {
    await webkit.go(url)
    for (;;) {
      const result = await webkit.evaluate(`return window[${JSON.stringify(name)}] ?? null`)
      if (result !== null) return result
      await sleep(POLL_MS)
    }
  } finally {
    await webkit.stop()
  }
}
