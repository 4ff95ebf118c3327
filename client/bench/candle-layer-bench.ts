// The candle pane prototype (its own canvas) beside the ECharts chart the training pages step, over
// the same bars and the same visible window, one after the other in one page: per step the whole step
// (one bar revealed until the next frame is painted), its script alone and the frame alone.
import type { Bar } from '../chart/bar'
import { setOption } from '../chart/draw-chart'
import { createChart } from '../chart/echarts-setup'
import { priceLabelRoom, priceRange, PRICE_LABEL_FONT } from '../chart/option/price-label-room'
import { upChart } from '../chart/page/up-chart'
import { defaultSettings } from '../chart/settings'
import { calculateNewStart } from '../chart/zoom'
import { randomBars } from '../tests/chart/fixtures'
import { createCandleData } from './candle-layer/candle-data'
import type { CandleLayer } from './candle-layer/candle-layer'
import { cachedLayer, redrawLayer } from './candle-layer/candle-layer'
import type { Box } from './candle-layer/layout'
import { stepLowerPanes } from './candle-layer/lower-panes'
import { newPage } from './chart-page'
import type { StepSample } from './step-loop'
import { painted, percentile, timeStep } from './step-loop'

// The chart box of step-bench.html; the candle pane is its top grid (2 % down, 52 % high), and the
// layer's canvas reaches down to the next pane, leaving room for the dates.
const CHART = { width: 1000, height: 560 }
const LAYER_HEIGHT = Math.round(CHART.height * 0.56)
const PANE_RIGHT_GAP = 4 // as the chart's panes
// The first 40 steps of a fresh page run cold (not yet compiled by the engine).
const WARM_UP = 40

interface Case {
  label: string
  history: number
  visible: number
  steps: number
}

// Sizes as step-bench (the window "恢复" shows: 32 bars); a 24-month run: about 120 bars of history
// (half a year before the start), the first window at its last quarter (30 bars), and about 490 bars
// revealed one by one.
const CASES: Case[] = [
  { label: '250 bars', history: 250, visible: 32, steps: 120 },
  { label: '1,000 bars', history: 1000, visible: 32, steps: 120 },
  { label: '5,000 bars', history: 5000, visible: 32, steps: 120 },
  { label: '24 months', history: 120, visible: 30, steps: 480 },
]

// hybrid: ECharts stepping the lower panes under the redrawn layer, what the product would pay;
// floor: a step that repaints one pixel, the engine's own cost of a frame (a step that changes nothing
// gets no frame of its own in Chromium, only the next 60 Hz tick).
export type Variant = 'echarts' | 'redraw' | 'cached' | 'hybrid' | 'floor'
const VARIANTS: Variant[] = ['echarts', 'redraw', 'cached', 'hybrid', 'floor']

interface Quantiles {
  median: number
  p95: number
}

export interface CaseFigures {
  label: string
  variant: Variant
  total: Quantiles
  script: Quantiles
  frame: Quantiles
  // Cached layer: steps drawn by shifting its bitmap.
  shifted?: number
}

const quantiles = (values: number[]): Quantiles => {
  const sorted = [...values].sort((a, b) => a - b)
  return { median: percentile(sorted, 50), p95: percentile(sorted, 95) }
}

function mount(tag: 'div' | 'canvas', height: number, parent: HTMLElement = document.body): HTMLElement {
  const element = document.createElement(tag)
  element.style.cssText = `display:block;width:${CHART.width}px;height:${height}px`
  parent.append(element)
  return element
}

interface Stepper {
  step: (bar: Bar) => void
  done: () => void
  layer?: CandleLayer
}

// Returns the step of one bar revealed, and what to do afterwards.
function echartsStepper(all: Bar[], { history, visible }: Case): Stepper {
  const element = mount('div', CHART.height)
  const bars = all.slice(0, history)
  const chart = createChart(element)
  setOption(chart, bars)
  chart.setOption({ dataZoom: [{ type: 'inside', start: calculateNewStart(bars, visible), end: 100 }] })
  const page = newPage(chart, bars, bars[bars.length - 1])
  return {
    step: (bar) => {
      page.chartData.push(bar)
      upChart(page.chartData, chart, page)
    },
    done: () => {
      chart.dispose()
      element.remove()
    },
  }
}

function layerStepper(all: Bar[], { history, visible }: Case, variant: 'redraw' | 'cached', parent?: HTMLElement): Stepper {
  const canvas = mount('canvas', LAYER_HEIGHT, parent) as HTMLCanvasElement
  const measure = canvas.getContext('2d') as CanvasRenderingContext2D
  measure.font = PRICE_LABEL_FONT
  // As the chart does: room for the widest price label, fixed for the series.
  const right = PANE_RIGHT_GAP + priceLabelRoom(priceRange(all), (text) => measure.measureText(text).width)
  const box: Box = { left: 0, top: Math.round(CHART.height * 0.02), width: CHART.width - right, height: Math.round(CHART.height * 0.52) }
  const layer: CandleLayer = variant === 'redraw' ? redrawLayer(canvas, box) : cachedLayer(canvas, box)
  const data = createCandleData(defaultSettings().maList)
  for (const bar of all.slice(0, history)) data.push(bar)
  layer.draw(data, visible)
  return {
    step: (bar: Bar) => {
      data.push(bar)
      layer.draw(data, visible)
    },
    done: () => canvas.remove(),
    layer,
  }
}

// The layer laid over the top of an ECharts chart that steps the lower panes.
function hybridStepper(all: Bar[], one: Case): Stepper {
  const element = mount('div', CHART.height)
  element.style.position = 'relative'
  const chart = createChart(element)
  const bars = all.slice(0, one.history)
  const stepLower = stepLowerPanes(chart, bars, calculateNewStart(bars, one.visible))
  const layer = layerStepper(all, one, 'redraw', element)
  ;(element.lastElementChild as HTMLElement).style.cssText += ';position:absolute;left:0;top:0'
  return {
    step: (bar) => {
      bars.push(bar)
      stepLower(bars)
      layer.step(bar)
    },
    done: () => {
      chart.dispose()
      element.remove()
    },
  }
}

function pixelStepper(): Stepper {
  const pixel = document.createElement('div')
  pixel.style.cssText = 'width:1px;height:1px'
  document.body.append(pixel)
  let on = false
  return {
    step: () => {
      on = !on
      pixel.style.background = on ? '#000' : '#fff'
    },
    done: () => pixel.remove(),
  }
}

function stepperOf(all: Bar[], one: Case, variant: Variant): Stepper {
  if (variant === 'echarts') return echartsStepper(all, one)
  if (variant === 'hybrid') return hybridStepper(all, one)
  if (variant === 'floor') return pixelStepper()
  return layerStepper(all, one, variant)
}

async function measure(one: Case, variant: Variant): Promise<CaseFigures> {
  const all = randomBars(one.history + WARM_UP + one.steps, one.history)
  const { step, done, layer } = stepperOf(all, one, variant)
  await painted()
  const samples: StepSample[] = []
  for (let i = 0; i < WARM_UP + one.steps; i++) {
    const bar = all[one.history + i]
    const sample = await timeStep(() => step(bar))
    if (i >= WARM_UP) samples.push(sample)
  }
  done()
  const figures: CaseFigures = {
    label: one.label,
    variant,
    total: quantiles(samples.map((s) => s.total)),
    script: quantiles(samples.map((s) => s.script)),
    frame: quantiles(samples.map((s) => s.frame)),
  }
  if (variant === 'cached' && layer !== undefined) figures.shifted = layer.shifted / (WARM_UP + one.steps)
  return figures
}

// "?look": the chart, the redrawn and the cached layer and the two together after the same steps, left
// on the page to be looked at side by side; nothing measured.
async function look(): Promise<CaseFigures[]> {
  const one = CASES[1]
  const all = randomBars(one.history + 60, one.history)
  const steppers = [echartsStepper(all, one), layerStepper(all, one, 'redraw'), layerStepper(all, one, 'cached'), hybridStepper(all, one)]
  for (const bar of all.slice(one.history)) {
    for (const { step } of steppers) step(bar)
    await painted()
  }
  return []
}

async function run(): Promise<CaseFigures[]> {
  if (new URLSearchParams(location.search).has('look')) return look()
  const figures: CaseFigures[] = []
  for (const one of CASES) for (const variant of VARIANTS) figures.push(await measure(one, variant))
  return figures
}

declare global {
  interface Window {
    candleLayerResult?: CaseFigures[] | { error: string }
  }
}

run().then(
  (figures) => (window.candleLayerResult = figures),
  (error: unknown) => (window.candleLayerResult = { error: String(error instanceof Error ? error.stack : error) }),
)
