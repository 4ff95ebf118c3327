// Figures of a real training run against the local service, in headless Chromium:
// - from the tap on "开始训练" in the goal modal to the first chart painted (median of several runs);
// - per-step time (one bar revealed until the next frame is painted) at the random mode's window, in
//   the first run of a fresh page and after a restart, and at a 24-month window (median, p95);
// - the page's JavaScript heap after 10 and after 500 steps (garbage collected first).
// Usage (from client/, after building): node bench/training-run.mjs [runs]
import { launchBrowser, openClientPage, startServe, startService } from '../tests/e2e/harness.mjs'
import { installStepTimer } from './step-timer.mjs'

const runs = Number(process.argv[2] ?? 5)
const service = await startService()
const serve = await startServe()
const browser = await launchBrowser(['--disable-gpu-vsync', '--disable-frame-rate-limit', '--js-flags=--expose-gc'])

const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(q * values.length))]
const ymd = (d) => `${d.getFullYear()}${String(d.getMonth() + 1).padStart(2, '0')}${String(d.getDate()).padStart(2, '0')}`

async function chartReady(page) {
  await page.getByText(/^进度 1\/\d+$/).waitFor({ timeout: 60000 })
  await page.getByText('数据加载中...').waitFor({ state: 'detached' })
}

async function timeToChart() {
  const page = await openClientPage(browser, serve, '/pages/train/random/random')
  await page.getByRole('button', { name: /一键随机训练/ }).click()
  const confirm = page.getByRole('dialog', { name: '设置训练目标' }).getByRole('button', { name: '开始训练' })
  await confirm.waitFor()
  await page.evaluate(() => {
    document.addEventListener('click', () => (window.__tapAt = performance.now()), { capture: true, once: true })
  })
  await confirm.click()
  await chartReady(page)
  await page.waitForFunction(() => document.querySelector('#kline-chart canvas'))
  const ms = await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(performance.now() - window.__tapAt))))
  await page.context().close()
  return ms
}

async function openWindow(months) {
  const end = new Date()
  end.setDate(end.getDate() - 3)
  const start = new Date(end)
  start.setMonth(start.getMonth() - months)
  const page = await openClientPage(browser, serve,
    `/pages/chart/portrait?stockCode=000001.SZ&stockName=${encodeURIComponent('平安银行')}&startDate=${ymd(start)}&endDate=${ymd(end)}`)
  await chartReady(page)
  await page.evaluate(installStepTimer)
  return page
}

async function step(page) {
  const before = await page.evaluate(() => window.__stepTimes.length)
  await page.keyboard.press('ArrowRight')
  await page.waitForFunction((n) => window.__stepTimes.length > n, before, { polling: 'raf' })
  return page.evaluate(() => window.__stepTimes.at(-1))
}

async function stepTimes(page, steps) {
  const total = Number((await page.getByText(/^进度 \d+\/\d+$/).innerText()).split('/')[1])
  const times = []
  for (let i = 0; i < Math.min(steps, total - 2); i++) times.push(await step(page))
  return { total, median: quantile(times, 0.5), p95: quantile(times, 0.95) }
}

// The first run in a freshly opened page runs the chart code cold (not yet compiled by the engine);
// a restart of the same window in the same page shows the cost once it is warm.
async function stepFigures(months, steps, { restarted = false } = {}) {
  const page = await openWindow(months)
  let figures = await stepTimes(page, steps)
  if (restarted) {
    await page.getByRole('button', { name: /重新/ }).click()
    await page.getByText(/^进度 1\/\d+$/).waitFor()
    figures = { cold: figures, warm: await stepTimes(page, steps) }
  }
  await page.context().close()
  return figures
}

async function heap(page) {
  return page.evaluate(() => {
    window.gc?.()
    return performance.memory.usedJSHeapSize
  })
}

try {
  const taps = []
  for (let i = 0; i < runs; i++) taps.push(await timeToChart())
  console.log(`"开始训练" to first chart painted, ${runs} runs (ms): ${taps.map((t) => t.toFixed(0)).join(' ')}; median ${quantile(taps, 0.5).toFixed(0)}`)

  await stepFigures(6, 40) // warms the page's code up; not reported
  const short = await stepFigures(1, 60, { restarted: true })
  for (const [pass, f] of [['first run in a fresh page', short.cold], ['after a restart', short.warm]]) {
    console.log(`per step, 1-month window (${f.total} bars to reveal), ${pass}: median ${f.median.toFixed(1)} ms, p95 ${f.p95.toFixed(1)} ms`)
  }
  const long = await stepFigures(24, 400)
  console.log(`per step, 24-month window (${long.total} bars to reveal): median ${long.median.toFixed(1)} ms, p95 ${long.p95.toFixed(1)} ms`)

  const page = await openWindow(30)
  for (let i = 0; i < 10; i++) await step(page)
  const after10 = await heap(page)
  for (let i = 10; i < 500; i++) await step(page)
  const after500 = await heap(page)
  console.log(`JS heap after 10 steps ${(after10 / 1048576).toFixed(1)} MiB, after 500 steps ${(after500 / 1048576).toFixed(1)} MiB`)
  await page.context().close()
} finally {
  await browser.close()
  await serve.stop()
  await service.stop()
}
