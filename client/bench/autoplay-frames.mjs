// Auto-play at 10 bars a second on a real training run (24-month window, the real local service):
// frames dropped per 100 bars from the page's own animation-frame timestamps, against the refresh
// interval of an idle second before play; the longest frame gap; frames a second idle and playing;
// the jitter of the bar interval (|interval - 100 ms|, median and p95) and how many ticks came late. Median of `--runs` runs, each in a fresh page, in headless Chromium, in WebKitGTK
// (MiniBrowser through WebKitWebDriver) with accelerated compositing on and off, and in the real
// desktop window. `--build label=dir` (repeatable) compares builds' clients, run for run in turn.
// Usage (from client/, after building):
//   xvfb-run -a -s "-screen 0 1920x1080x24" node bench/autoplay-frames.mjs \
//     [--only chromium,webkit-on,webkit-off,window] [--runs 3] [--build before=/path/to/old/build --build after=../build]
import { join } from 'node:path'
import { parseArgs } from 'node:util'
import { BUILD, launchBrowser, openClientPage, startServe, startService } from '../tests/e2e/harness.mjs'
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
    build: { type: 'string', multiple: true, default: [`current=${BUILD}`] },
  },
})
const RUNS = Number(args.runs)

// The page's own call, as source, for engines driven by script text.
const pageCall = `(${playAndRecord})(${BARS}, ${SPEED})`

function figuresOf(result) {
  if (result.error) throw new Error(result.error)
  return autoplayFigures(result, SPEED)
}

async function chromium() {
  const browser = await launchBrowser()
  return {
    label: `headless Chromium ${browser.version()}`,
    async run(build) {
      const page = await openClientPage(browser, build.serve, trainingRoute(MONTHS))
      try {
        await page.getByText(/^进度 1\/\d+$/).waitFor({ timeout: 60000 })
        await page.getByText('数据加载中...').waitFor({ state: 'detached' })
        return figuresOf(await page.evaluate(pageCall))
      } finally {
        await page.context().close()
      }
    },
    stop: () => browser.close(),
  }
}

// A fresh browser per run: nothing of one run (nor of one build's origin) is left to the next.
function webkit(compositing) {
  const engine = {
    label: `WebKitGTK, compositing ${compositing ? 'on' : 'off'}`,
    async run(build) {
      const browser = await startWebKit({ env: compositing ? {} : { WEBKIT_DISABLE_COMPOSITING_MODE: '1' } })
      try {
        engine.label = `WebKitGTK ${browser.version}, compositing ${compositing ? 'on' : 'off'}`
        await browser.go(`${build.serve.origin}/index.html#${trainingRoute(MONTHS)}`)
        await browser.waitForText(/^进度 1\/\d+$/, { timeoutMs: 180000 })
        // Started in the page and read back when done: play outlasts the driver's script timeout.
        await browser.evaluate(`window.__autoplay = null; ${pageCall}.then((r) => (window.__autoplay = r))`)
        return figuresOf(await browser.until(() => browser.evaluate('return window.__autoplay'), 'the played bars', 180000))
      } finally {
        await browser.stop()
      }
    },
    stop: async () => {},
  }
  return engine
}

// The shell's window, a fresh one per run: F8 (pressed with xdotool once the window has the focus)
// plays and logs the recording to the console.
function desktopWindow(service) {
  const setup = `() => document.addEventListener('keydown', (event) => {
    if (event.key === 'F8') ${pageCall}.then((r) => console.log('autoplay-result ' + JSON.stringify(r)))
  }, { capture: true })`
  return {
    label: 'the desktop window (the shell\'s default web-view settings)',
    async run(build) {
      const window = await startWindow({ shellPath: build.shell, months: MONTHS, servicePort: service.port, setup })
      try {
        x('xdotool', 'key', 'F8')
        const [, json] = await window.next(/CONSOLE LOG autoplay-result (.*)$/, 'the played bars', 180000)
        return figuresOf(JSON.parse(json))
      } finally {
        await window.stop()
      }
    },
    stop: async () => {},
  }
}

const ENGINES = {
  'chromium': () => chromium(),
  'webkit-on': () => webkit(true),
  'webkit-off': () => webkit(false),
  'window': (service) => desktopWindow(service),
}

const service = await startService()
const builds = []
try {
  for (const entry of args.build) {
    const [label, dir] = entry.split(/=(.*)/s)
    builds.push({ label, shell: join(dir, 'shell/chengyue-trainer'), serve: await startServe({ binary: join(dir, 'shell/chengyue-serve') }) })
  }
  console.log(`auto-play at ${SPEED} bars/s over ${BARS} bars of a ${MONTHS}-month window, ${RUNS} runs each in a fresh page; load: ${x('uptime')}`)
  for (const name of args.only.split(',')) {
    if (!ENGINES[name]) throw new Error(`unknown engine ${name}; known: ${Object.keys(ENGINES).join(', ')}`)
    const engine = await ENGINES[name](service)
    try {
      const figures = builds.map(() => [])
      const label = (build) => (builds.length > 1 ? `${engine.label} / ${build.label}` : engine.label)
      for (let run = 1; run <= RUNS; run++) {
        for (const [i, build] of builds.entries()) {
          // A run that cannot be measured is told and left out; the others still count.
          await engine.run(build).then((f) => figures[i].push(f), (error) => console.log(`[${label(build)}] run ${run}: no figures: ${error.message}`))
        }
      }
      for (const [i, build] of builds.entries()) if (figures[i].length > 0) console.log(autoplayReport(label(build), figures[i]))
    } finally {
      await engine.stop()
    }
  }
  console.log(`load: ${x('uptime')}`)
} finally {
  for (const build of builds) await build.serve.stop()
  await service.stop()
}
