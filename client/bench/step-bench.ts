// Per-step cost of the chart in a real browser: one bar revealed, the indicator lines and the chart
// updated, until the frame after the update has been painted. Two paths over the same bars: the full
// rebuild of every step (baseline) and the stepping update the training pages use.
import { setOption } from '../chart/draw-chart'
import { createChart } from '../chart/echarts-setup'
import { buyMark } from '../chart/option/marks'
import { upChart } from '../chart/page/up-chart'
import { restoredSpan } from '../chart/zoom'
import { randomBars } from '../tests/chart/fixtures'
import { newPage } from './chart-page'
import { fullRebuildStep } from './full-rebuild'
import type { Lever } from './step-levers'
import { applyLever, chartFor, LEVERS } from './step-levers'
import { painted, percentile } from './step-loop'

const SIZES = [250, 1000, 5000]
const WARM_UP = 10
const MEASURED = 120

export interface PathFigures {
  path: 'full' | 'ours' | Lever
  bars: number
  median: number
  p95: number
  max: number
  // The synchronous part alone (lines, description, ECharts' own drawing into its canvas).
  syncMedian: number
  // Of that, zrender's drawing into the canvas.
  drawMedian: number
}

async function measure(path: PathFigures['path'], size: number): Promise<PathFigures> {
  const element = document.getElementById('box') as HTMLElement
  const all = randomBars(size + WARM_UP + MEASURED, size)
  const history = all.slice(0, size)
  const lever = path === 'full' || path === 'ours' ? null : path
  const chart = lever === null ? createChart(element) : chartFor(lever, element)
  setOption(chart, history)
  if (lever !== null) applyLever(lever, chart)
  // A training chart shows about the last 30 bars: a quarter of the half year drawn at the start.
  chart.setOption({ dataZoom: [{ type: 'inside', ...restoredSpan(history.length) }] })
  await painted()
  const page = newPage(chart, history, history[history.length - 1])
  const times: number[] = []
  const syncTimes: number[] = []
  const drawTimes: number[] = []
  let drawn = 0
  const painter = chart.getZr().painter
  const refresh = painter.refresh.bind(painter)
  painter.refresh = (...args: Parameters<typeof refresh>) => {
    const at = performance.now()
    refresh(...args)
    drawn += performance.now() - at
  }
  for (let i = 0; i < WARM_UP + MEASURED; i++) {
    drawn = 0
    const t0 = performance.now()
    page.chartData.push(all[size + i])
    if (path === 'full') fullRebuildStep(chart, page.chartData, page.TtrainingData[0], page.buySellPoints, page)
    else if (path !== 'idle') upChart(page.chartData, chart, page)
    const t1 = performance.now()
    await painted()
    if (i >= WARM_UP) {
      times.push(performance.now() - t0)
      syncTimes.push(t1 - t0)
      drawTimes.push(drawn)
    }
  }
  chart.dispose()
  const sorted = [...times].sort((a, b) => a - b)
  const round = (x: number) => Math.round(x * 100) / 100
  const syncSorted = [...syncTimes].sort((a, b) => a - b)
  const drawSorted = [...drawTimes].sort((a, b) => a - b)
  return {
    path,
    bars: size,
    median: round(percentile(sorted, 50)),
    p95: round(percentile(sorted, 95)),
    max: round(sorted[sorted.length - 1]),
    syncMedian: round(percentile(syncSorted, 50)),
    drawMedian: round(percentile(drawSorted, 50)),
  }
}

// Waits until the runner has taken a screenshot of the page as it is.
async function shot(name: string): Promise<void> {
  await painted()
  window.benchShot = name
  while (window.benchShot !== undefined) await new Promise((resolve) => setTimeout(resolve, 50))
}

// ?shots=1&levers=...: the chart of each lever after 1, 5 and 20 steps, for the runner to compare.
async function shots(levers: readonly Lever[], size: number): Promise<PathFigures[]> {
  const element = document.getElementById('box') as HTMLElement
  for (const lever of levers) {
    const all = randomBars(size + 20, size)
    const history = all.slice(0, size)
    const chart = chartFor(lever, element)
    setOption(chart, history)
    applyLever(lever, chart)
    chart.setOption({ dataZoom: [{ type: 'inside', ...restoredSpan(history.length) }] })
    const page = newPage(chart, history, history[history.length - 1])
    for (let i = 0; i < 20; i++) {
      page.chartData.push(all[size + i])
      if (i === 3) page.buySellPoints = [...page.buySellPoints, buyMark(all[size + i][0], all[size + i][3], 0.5)]
      upChart(page.chartData, chart, page)
      if (i === 0 || i === 4 || i === 19) await shot(`${lever}-step${i + 1}`)
    }
    // The tooltip and crosshair at the newest bar.
    const box = element.getBoundingClientRect()
    chart.dispatchAction({ type: 'showTip', x: box.width * 0.8, y: box.height * 0.3 })
    await shot(`${lever}-tooltip`)
    chart.dispose()
  }
  return []
}

// ?levers=base,large&runs=3&sizes=1000: each lever in turn, run after run (interleaved, for a loaded
// machine); the figures are the medians over the runs.
async function run(): Promise<PathFigures[]> {
  const query = new URLSearchParams(location.search)
  const sizes = query.get('sizes')?.split(',').map(Number) ?? SIZES
  const levers = query.get('levers')?.split(',').filter((name): name is Lever => (LEVERS as readonly string[]).includes(name))
  if (levers === undefined) {
    const figures: PathFigures[] = []
    for (const size of sizes) for (const path of ['full', 'ours'] as const) figures.push(await measure(path, size))
    return figures
  }
  if (query.has('shots')) return shots(levers, sizes[0])
  const runs = Number(query.get('runs') ?? 3)
  await measure(levers[0], sizes[0]) // warms the code up for whichever lever comes first
  const all: PathFigures[] = []
  for (let r = 0; r < runs; r++) for (const size of sizes) for (const lever of levers) all.push(await measure(lever, size))
  const mid = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]
  return sizes.flatMap((size) => levers.map((lever) => {
    const mine = all.filter((f) => f.bars === size && f.path === lever)
    const of = (key: 'median' | 'p95' | 'max' | 'syncMedian' | 'drawMedian') => mid(mine.map((f) => f[key]))
    return { path: lever, bars: size, median: of('median'), p95: of('p95'), max: of('max'), syncMedian: of('syncMedian'), drawMedian: of('drawMedian') }
  }))
}

declare global {
  interface Window {
    benchResult?: PathFigures[] | { error: string }
    benchShot?: string
  }
}

run().then(
  (figures) => (window.benchResult = figures),
  (error: unknown) => (window.benchResult = { error: String(error instanceof Error ? error.stack : error) }),
)
