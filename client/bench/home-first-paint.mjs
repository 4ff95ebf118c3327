// First contentful paint of the home page in headless Chromium, and the bytes it transfers.
// Usage: node bench/home-first-paint.mjs [runs]   (after building: build/shell/chengyue-serve)
import { launchBrowser, startServe } from '../tests/e2e/harness.mjs'
import { gzipSync } from 'node:zlib'

const runs = Number(process.argv[2] ?? 9)
const serve = await startServe()
const browser = await launchBrowser()
const paints = []
let transferred = null
for (let i = 0; i < runs; i++) {
  const context = await browser.newContext()
  const page = await context.newPage()
  const bodies = []
  page.on('response', async (response) => {
    const url = response.url()
    if (/\.(js|css)$/.test(url)) bodies.push({ url, body: await response.body().catch(() => Buffer.alloc(0)) })
  })
  await page.goto(`${serve.origin}/index.html`)
  await page.getByText('训练模式').waitFor()
  paints.push(await page.evaluate(() => performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN))
  if (!transferred) {
    await page.waitForTimeout(300)
    transferred = { js: [0, 0], css: [0, 0] }
    for (const { url, body } of bodies) {
      const kind = url.endsWith('.js') ? 'js' : 'css'
      transferred[kind][0] += body.length
      transferred[kind][1] += gzipSync(body).length
    }
  }
  await context.close()
}
await browser.close()
await serve.stop()
paints.sort((a, b) => a - b)
console.log(`home page first contentful paint over ${runs} runs (ms): ${paints.map((p) => p.toFixed(0)).join(' ')}`)
console.log(`median ${paints[Math.floor(paints.length / 2)].toFixed(0)} ms`)
for (const kind of ['js', 'css']) {
  console.log(`${kind}: ${transferred[kind][0]} bytes, ${transferred[kind][1]} gzip`)
}
