// Per-step cost of the chart in a real browser: one bar revealed, the indicator lines and the chart
// updated, until the frame after the update has been painted. Two paths over the same bars: the full
// rebuild of every step (baseline) and the stepping update the training pages use.
import { setOption } from '../chart/draw-chart'
import { createChart } from '../chart/echarts-setup'
import { upChart } from '../chart/page/up-chart'
import { restoredSpan } from '../chart/zoom'
import { randomBars } from '../tests/chart/fixtures'
import { newPage } from './chart-page'
import { fullRebuildStep } from './full-rebuild'
import { painted, percentile } from './step-loop'

const SIZES = [250, 1000, 5000]
const WARM_UP = 10
const MEASURED = 120

export interface PathFigures {
  path: 'full' | 'ours'
  bars: number
  median: number
  p95: number
  max: number
  // The synchronous part alone (lines, description, ECharts' own drawing into its canvas).
  syncMedian: number
}

async function measure(path: 'full' | 'ours', size: number): Promise<PathFigures> {
  const element = document.getElementById('box') as HTMLElement
  const all = randomBars(size + WARM_UP + MEASURED, size)
  const history = all.slice(0, size)
  const chart = createChart(element)
  setOption(chart, history)
  // A training chart shows about the last 30 bars: a quarter of the half year drawn at the start.
  chart.setOption({ dataZoom: [{ type: 'inside', ...restoredSpan(history.length) }] })
  await painted()
  const page = newPage(chart, history, history[history.length - 1])
  const times: number[] = []
  const syncTimes: number[] = []
  for (let i = 0; i < WARM_UP + MEASURED; i++) {
    const t0 = performance.now()
    page.chartData.push(all[size + i])
    if (path === 'ours') upChart(page.chartData, chart, page)
    else fullRebuildStep(chart, page.chartData, page.TtrainingData[0], page.buySellPoints, page)
    const t1 = performance.now()
    await painted()
    if (i >= WARM_UP) {
      times.push(performance.now() - t0)
      syncTimes.push(t1 - t0)
    }
  }
  chart.dispose()
  const sorted = [...times].sort((a, b) => a - b)
  const round = (x: number) => Math.round(x * 100) / 100
  const syncSorted = [...syncTimes].sort((a, b) => a - b)
  return {
    path,
    bars: size,
    median: round(percentile(sorted, 50)),
    p95: round(percentile(sorted, 95)),
    max: round(sorted[sorted.length - 1]),
    syncMedian: round(percentile(syncSorted, 50)),
  }
}

async function run(): Promise<PathFigures[]> {
  const figures: PathFigures[] = []
  for (const size of SIZES) for (const path of ['full', 'ours'] as const) figures.push(await measure(path, size))
  return figures
}

declare global {
  interface Window {
    benchResult?: PathFigures[] | { error: string }
  }
}

run().then(
  (figures) => (window.benchResult = figures),
  (error: unknown) => (window.benchResult = { error: String(error instanceof Error ? error.stack : error) }),
)
