import { setOption } from '../chart/draw-chart'
import { createChart } from '../chart/echarts-setup'
import { createChartStepper } from '../chart/option/step-patch'
import { defaultSettings } from '../chart/settings'
import { restoredSpan } from '../chart/zoom'
import { randomBars } from '../tests/chart/fixtures'
const size = Number(new URLSearchParams(location.search).get('n') ?? 1000)
const mode = new URLSearchParams(location.search).get('mode') ?? 'plain'
const all = randomBars(size + 200, 3)
const history = all.slice(0, size)
const chart = createChart(document.getElementById('box')!)
setOption(chart, history)
chart.setOption({ dataZoom: [{ type: 'inside', ...restoredSpan(history.length) }] })
const stepper = createChartStepper(defaultSettings(), false)
let n = size
function typed(patch: any): any {
  const series = patch.series.map((s: any) => {
    if (s.type === 'candlestick') {
      const a = new Float64Array(s.data.length * 5)
      s.data.forEach((c: number[], i: number) => { a[i*5] = i; a[i*5+1]=c[0]; a[i*5+2]=c[1]; a[i*5+3]=c[2]; a[i*5+4]=c[3] })
      return { ...s, data: a, encode: { x: 0, y: [1, 2, 3, 4] }, dimensions: ['x', 'open', 'close', 'lowest', 'highest'] }
    }
    if (s.name === 'Volume' && mode === 'volobj') return s
    const a = new Float64Array(s.data.length * 2)
    s.data.forEach((v: any, i: number) => { a[i*2] = i; const x = v === null ? NaN : typeof v === 'object' ? v.value : Number(v); a[i*2+1] = x })
    const out: any = { ...s, data: a }
    if (s.name === 'Volume') out.itemStyle = { color: '#f00', opacity: 0.9, borderWidth: 1.2 }
    if (s.name === 'MACD BAR') out.itemStyle = { color: (p: any) => (p.value[1] > 0 ? 'red' : 'green') }
    return out
  })
  return { ...patch, series }
}
;(window as any).runSteps = (k: number) => {
  let t = 0
  for (let i = 0; i < k; i++) {
    n++
    stepper.sync(all.slice(0, n))
    let patch: any = stepper.patch({ zoom: { start: (n - 31) / n * 100, end: 100 } })
    if (mode !== 'plain') patch = typed(patch)
    const t0 = performance.now()
    chart.setOption(patch)
    t += performance.now() - t0
  }
  return t / k
}
;(window as any).ready = true
