// Per-step time and memory of the training chart page in WebKitGTK, the engine of the desktop
// window: MiniBrowser driven through WebKitWebDriver under Xvfb, side by side with accelerated
// compositing on (WebKitGTK's default) and off (WEBKIT_DISABLE_COMPOSITING_MODE=1).
// - per step (the → key until just after the next frame is painted), in the page's own clock:
//   the first 40 steps of a fresh page, and a 24-month window (median, p95);
// - resident memory of the browser's processes after 10 and 500 steps, and after a restart of the
//   run and a few idle seconds.
// Usage (from client/, after building): xvfb-run -a -s "-screen 0 1920x1080x24" node bench/webkit-steps.mjs
import { startServe, startService } from '../tests/e2e/harness.mjs'
import { startWebKit } from '../tests/webkit/webdriver.mjs'
import { stepFigure as figure, treeRss } from './figures.mjs'
import { installStepTimer } from './step-timer.mjs'
import { trainingRoute } from './training-route.mjs'

const ARROW_RIGHT = '\uE014'
const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

async function openWindow(webkit, origin, months) {
  await webkit.go(`${origin}/index.html?fresh=${Date.now()}#${trainingRoute(months)}`)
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
