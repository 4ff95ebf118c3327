// Per-step time and memory of the training chart page in WebKitGTK, the engine of the desktop
// window: MiniBrowser driven through WebKitWebDriver under Xvfb, side by side with accelerated
// compositing on (WebKitGTK's default) and off (WEBKIT_DISABLE_COMPOSITING_MODE=1).
// - per step (the → key until just after the next frame is painted), in the page's own clock:
//   the first 40 steps of a fresh page, and a 24-month window (median, p95);
// - resident memory of the browser's processes after 10 and 500 steps, and after a restart of the
//   run and a few idle seconds.
// Usage (from client/, after building): xvfb-run -a -s "-screen 0 1920x1080x24" node bench/webkit-steps.mjs
import { execFileSync } from 'node:child_process'
import { startServe, startService } from '../tests/e2e/harness.mjs'
import { startWebKit } from '../tests/webkit/webdriver.mjs'
import { installStepTimer } from './step-timer.mjs'

const ARROW_RIGHT = '\uE014'
const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(q * values.length))]
const ymd = (d) => `${d.getFullYear()}${String(d.getMonth() + 1).padStart(2, '0')}${String(d.getDate()).padStart(2, '0')}`
const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

// Resident memory (MiB) of every process below `pid`.
function treeRss(pid) {
  const rows = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,rss=']).toString().trim().split('\n')
    .map((line) => line.trim().split(/\s+/).map(Number))
  const inTree = new Set([pid])
  for (let grew = true; grew;) {
    grew = false
    for (const [child, parent] of rows) if (inTree.has(parent) && !inTree.has(child)) grew = inTree.add(child)
  }
  return rows.filter(([p]) => inTree.has(p) && p !== pid).reduce((sum, [, , rss]) => sum + rss, 0) / 1024
}

async function openWindow(webkit, origin, months) {
  const end = new Date()
  end.setDate(end.getDate() - 3)
  const start = new Date(end)
  start.setMonth(start.getMonth() - months)
  const query = `stockCode=000001.SZ&stockName=${encodeURIComponent('平安银行')}&startDate=${ymd(start)}&endDate=${ymd(end)}`
  await webkit.go(`${origin}/index.html?fresh=${Date.now()}#/pages/chart/portrait?${query}`)
  await webkit.waitForText(/^进度 1\/\d+$/, { timeoutMs: 60000 })
  await webkit.evaluateAsync(installStepTimer)
}

async function steps(webkit, count) {
  const times = []
  for (let i = 0; i < count; i++) {
    const before = await webkit.evaluate('return window.__stepTimes.length')
    await webkit.press(ARROW_RIGHT)
    await webkit.until(async () => (await webkit.evaluate('return window.__stepTimes.length')) > before, 'a step painted')
    times.push(await webkit.evaluate('return window.__stepTimes.at(-1)'))
  }
  return times
}

const figure = (times) => `median ${quantile(times, 0.5).toFixed(1)} ms, p95 ${quantile(times, 0.95).toFixed(1)} ms, max ${Math.max(...times).toFixed(0)} ms`

const service = await startService()
const serve = await startServe()
try {
  for (const [label, env] of [['compositing on', {}], ['compositing off', { WEBKIT_DISABLE_COMPOSITING_MODE: '1' }]]) {
    const webkit = await startWebKit({ env })
    try {
      await openWindow(webkit, serve.origin, 1)
      console.log(`[${label}] WebKitGTK ${webkit.version}: first 40 steps of a fresh page: ${figure(await steps(webkit, 40))}`)
      await openWindow(webkit, serve.origin, 30)
      const long = await steps(webkit, 10)
      const after10 = treeRss(webkit.driverPid)
      long.push(...(await steps(webkit, 490)))
      const after500 = treeRss(webkit.driverPid)
      console.log(`[${label}] 30-month window, 500 steps: ${figure(long.slice(40))} (steps 41-500)`)
      await webkit.click(/重新/)
      await webkit.waitForText(/^进度 1\/\d+$/)
      await sleep(5000)
      console.log(`[${label}] browser processes' RSS: after 10 steps ${after10.toFixed(0)} MiB, after 500 ${after500.toFixed(0)} MiB, after a restart and 5 s idle ${treeRss(webkit.driverPid).toFixed(0)} MiB`)
    } finally {
      await webkit.stop()
    }
  }
} finally {
  await serve.stop()
  await service.stop()
}
