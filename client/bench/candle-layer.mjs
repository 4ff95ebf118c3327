// The candle pane prototype (bench/candle-layer/) beside the ECharts step the training pages use, and
// the two together (the layer over an ECharts chart that steps only the lower panes):
// per step the whole step (one bar revealed until the next frame is painted), its script alone and
// the frame alone (animation callback until painted), median and p95, at 250, 1,000 and 5,000 bars
// and over a 24-month run. Every run loads the page afresh and measures ECharts, the full redraw, the
// cached layer, the two together and a step that repaints one pixel in turn for each case; the figures printed are the medians over the runs, with
// the prototype's ratio to ECharts.
// Usage (from client/):
//   node bench/candle-layer.mjs [--runs 3]                   headless Chromium (Debian's)
//   xvfb-run -a -s "-screen 0 1920x1080x24" node bench/candle-layer.mjs --engine webkit [--runs 3]
//     WebKitGTK (MiniBrowser through WebKitWebDriver), accelerated compositing off
//   --engine both: the two engines interleaved run by run (under xvfb-run).
//   node bench/candle-layer.mjs --look pane.png: a picture of the chart above the redrawn and the cached
//     layer after the same steps, nothing measured.
import { parseArgs } from 'node:util'
import { chromiumResult, servePage, webkitResult } from './bench-page.mjs'
import { formatTable, quantile } from './figures.mjs'

const { values: args } = parseArgs({
  options: {
    engine: { type: 'string', default: 'chromium' },
    runs: { type: 'string', default: '3' },
    look: { type: 'string' },
  },
})
const ENGINES = args.engine === 'both' ? ['chromium', 'webkit'] : [args.engine]
if (!ENGINES.every((e) => e === 'chromium' || e === 'webkit')) throw new Error('--engine: chromium, webkit or both')
const RUNS = Number(args.runs)

const KINDS = ['total', 'script', 'frame']
const NAMES = { echarts: 'ECharts', redraw: 'layer, redrawn', cached: 'layer, cached', hybrid: 'layer + ECharts lower panes', floor: 'one pixel (the floor)' }
const ms = (x) => x.toFixed(2)

// Median over the runs of every figure of one case and variant.
function medianOf(runs, label, variant) {
  const rows = runs.map((figures) => figures.find((f) => f.label === label && f.variant === variant))
  const pick = (kind, q) => quantile(rows.map((r) => r[kind][q]), 0.5)
  const figure = Object.fromEntries(KINDS.map((kind) => [kind, { median: pick(kind, 'median'), p95: pick(kind, 'p95') }]))
  if (variant === 'cached') figure.shifted = quantile(rows.map((r) => r.shifted), 0.5)
  return figure
}

function report(engine, runs) {
  const heading = ['case', 'drawn by']
  for (const kind of KINDS) heading.push(`${kind} median`, `${kind} p95`)
  heading.push('total ratio (median, p95)')
  const lines = [heading]
  const labels = [...new Set(runs[0].map((f) => f.label))]
  for (const label of labels) {
    const base = medianOf(runs, label, 'echarts')
    for (const variant of Object.keys(NAMES)) {
      const f = medianOf(runs, label, variant)
      const row = [label, NAMES[variant] + (f.shifted === undefined ? '' : ` (${Math.round(f.shifted * 100)} % shifted)`)]
      for (const kind of KINDS) row.push(ms(f[kind].median), ms(f[kind].p95))
      row.push(variant === 'echarts' ? '' : `${(f.total.median / base.total.median).toFixed(2)}, ${(f.total.p95 / base.total.p95).toFixed(2)}`)
      lines.push(row)
    }
  }
  console.log(`\n${engine}: ms per step, median of ${runs.length} runs (total: bar revealed until painted; script: the synchronous part; frame: animation callback until painted)\n`)
  console.log(formatTable(lines))
}

const page = await servePage('candle-layer-bench.html')
try {
  if (args.look !== undefined) {
    await chromiumResult(`${page.url}?look`, 'candleLayerResult', { withResult: (tab) => tab.screenshot({ path: args.look, fullPage: true }) })
  }
  else await measureAll()
} finally {
  page.stop()
}

async function measureAll() {
  const results = Object.fromEntries(ENGINES.map((e) => [e, []]))
  for (let run = 1; run <= RUNS; run++) {
    for (const engine of ENGINES) {
      const figures = engine === 'chromium'
        ? await chromiumResult(page.url, 'candleLayerResult')
        : await webkitResult(page.url, 'candleLayerResult', { height: 760 })
      if (figures.error) throw new Error(figures.error)
      results[engine].push(figures)
      console.error(`run ${run} in ${engine} done`)
    }
  }
  for (const engine of ENGINES) report(engine, results[engine])
}
