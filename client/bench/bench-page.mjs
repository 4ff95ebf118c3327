// Builds a benchmark page of bench/ with vite and serves the result on a loopback port.
import { createReadStream, mkdtempSync, rmSync } from 'node:fs'
import { createServer } from 'node:http'
import { tmpdir } from 'node:os'
import { extname, join, normalize } from 'node:path'
import { build } from 'vite'

const HERE = import.meta.dirname
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' }

// Headless Chromium's flags: frame-rate limits lifted so that "painted" means painted, not the next
// vsync tick.
export const CHROMIUM_FLAGS = [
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
