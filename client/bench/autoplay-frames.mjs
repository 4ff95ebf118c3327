// Auto-play at 10 bars a second on a real training run (24-month window, the real local service):
// frames dropped per 100 bars from the page's own animation-frame timestamps, against the refresh
// interval of an idle second before play; the longest frame gap; the jitter of the bar interval
// (|interval - 100 ms|, median and p95) and how many ticks came late. Median of `--runs` runs, each
// in a fresh page, in headless Chromium, in WebKitGTK (MiniBrowser through WebKitWebDriver) with
// accelerated compositing on and off, and in the real desktop window.
// Usage (from client/, after building):
//   xvfb-run -a -s "-screen 0 1920x1080x24" node bench/autoplay-frames.mjs [--only chromium,webkit-on,webkit-off,window] [--runs 3]
import { parseArgs } from 'node:util'
import { launchBrowser, openClientPage, startServe, startService } from '../tests/e2e/harness.mjs'
import { startWebKit } from '../tests/webkit/webdriver.mjs'
import { autoplayFigures, autoplayReport, playAndRecord } from './autoplay-probe.mjs'
import { startWindow, x } from './real-window.mjs'
import { trainingRoute } from './training-route.mjs'

const BARS = 100
const SPEED = 10
const MONTHS = 24

const { values: args } = parseArgs({
  options: {
    only: { type: 'string', default: 'chromium,webkit-on,webkit-off,window' },
    runs: { type: 'string', default: '3' },
  },
})
const RUNS = Number(args.runs)

// The page's own call, as source, for engines driven by script text.
const pageCall = `(${playAndRecord})(${BARS}, ${SPEED})`

function figuresOf(result) {
  if (result.error) throw new Error(result.error)
  return autoplayFigures(result, SPEED)
}

async function chromiumRuns(serve) {
  const browser = await launchBrowser()
  try {
    const runs = []
    for (let run = 0; run < RUNS; run++) {
      const page = await openClientPage(browser, serve, trainingRoute(MONTHS))
      await page.getByText(/^进度 1\/\d+$/).waitFor({ timeout: 60000 })
      await page.getByText('数据加载中...').waitFor({ state: 'detached' })
      runs.push(figuresOf(await page.evaluate(pageCall)))
      await page.context().close()
    }
    return { label: `headless Chromium ${browser.version()}`, runs }
  } finally {
    await browser.close()
  }
}

async function webkitRuns(serve, env, compositing) {
  const webkit = await startWebKit({ env })
  try {
    const runs = []
    for (let run = 0; run < RUNS; run++) {
      await webkit.go(`${serve.origin}/index.html?fresh=${Date.now()}#${trainingRoute(MONTHS)}`)
      await webkit.waitForText(/^进度 1\/\d+$/, { timeoutMs: 60000 })
      // Started in the page and read back when done: play outlasts the driver's script timeout.
      await webkit.evaluate(`window.__autoplay = null; ${pageCall}.then((r) => (window.__autoplay = r))`)
      const result = await webkit.until(() => webkit.evaluate('return window.__autoplay'), 'the played bars', 180000)
      runs.push(figuresOf(result))
    }
    return { label: `WebKitGTK ${webkit.version}, compositing ${compositing}`, runs }
  } finally {
    await webkit.stop()
  }
}

// The shell's window: F8 (pressed with xdotool once the window has the focus) plays and logs the
// recording to the console; each run is a fresh window.
async function windowRuns(service) {
  const setup = `() => document.addEventListener('keydown', (event) => {
    if (event.key === 'F8') ${pageCall}.then((r) => console.log('autoplay-result ' + JSON.stringify(r)))
  }, { capture: true })`
  const runs = []
  for (let run = 0; run < RUNS; run++) {
    const window = await startWindow({ months: MONTHS, servicePort: service.port, setup })
    try {
      x('xdotool', 'key', 'F8')
      const [, json] = await window.next(/CONSOLE LOG autoplay-result (.*)$/, 'the played bars', 180000)
      runs.push(figuresOf(JSON.parse(json)))
    } finally {
      await window.stop()
    }
  }
  return { label: 'the desktop window (WebKitGTK, the shell\'s default settings)', runs }
}

const ENGINES = {
  'chromium': ({ serve }) => chromiumRuns(serve),
  'webkit-on': ({ serve }) => webkitRuns(serve, {}, 'on'),
  'webkit-off': ({ serve }) => webkitRuns(serve, { WEBKIT_DISABLE_COMPOSITING_MODE: '1' }, 'off'),
  'window': ({ service }) => windowRuns(service),
}

const service = await startService()
const serve = await startServe()
try {
  console.log(`auto-play at ${SPEED} bars/s over ${BARS} bars of a ${MONTHS}-month window, ${RUNS} runs each, each in a fresh page`)
  for (const name of args.only.split(',')) {
    if (!ENGINES[name]) throw new Error(`unknown engine ${name}; known: ${Object.keys(ENGINES).join(', ')}`)
    const { label, runs } = await ENGINES[name]({ service, serve })
    console.log(autoplayReport(label, runs))
  }
} finally {
  await serve.stop()
  await service.stop()
}
