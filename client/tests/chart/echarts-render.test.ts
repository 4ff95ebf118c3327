// The description and the stepping patch applied to a real ECharts instance (server-side SVG rendering,
// no DOM): ECharts accepts them, the patch reaches the series the description made, and the zoom helpers
// work on the description ECharts reads back.
import * as echarts from 'echarts'
import { afterEach, describe, expect, it } from 'vitest'
import { buildChartOption } from '../../chart/option/build-chart-option'
import { buyMark } from '../../chart/option/marks'
import { createChartStepper } from '../../chart/option/step-patch'
import { steppedVolumeColours } from '../../chart/option/volume-visual'
import { defaultSettings } from '../../chart/settings'
import { ZOOM_TOOLS, zoomToBars } from '../../chart/tool-row'
import { justZoom } from '../../chart/zoom'
import { randomBars } from './fixtures'

interface ReadBack {
  series: Array<{ id: string; name: string; data: unknown[]; markPoint?: { data: unknown[] } }>
  xAxis: Array<{ data: string[] }>
  dataZoom: Array<{ type: string; start: number; end: number }>
}

echarts.use(steppedVolumeColours)

const bars = randomBars(200, 77)
const settings = defaultSettings()
let chart: echarts.EChartsType | null = null

function drawn(count: number): echarts.EChartsType {
  chart = echarts.init(null, null, { renderer: 'svg', ssr: true, width: 750, height: 600 })
  chart.setOption(buildChartOption(bars.slice(0, count), settings, { screen: { width: 750, height: 600 } }), true)
  return chart
}

const readBack = (c: echarts.EChartsType): ReadBack => c.getOption() as unknown as ReadBack

interface AxisModel {
  axis: { scale: { getExtent(): number[] } }
  getCategories(): unknown[]
}
const axisModels = (c: echarts.EChartsType): AxisModel[] =>
  [0, 1, 2].map((k) => (c as unknown as { getModel(): { getComponent(type: string, i: number): AxisModel } }).getModel().getComponent('xAxis', k))
// The bars each pane's category axis shows now, and how many categories it holds.
const extents = (c: echarts.EChartsType): number[][] => axisModels(c).map((m) => m.axis.scale.getExtent())
const categoryCounts = (c: echarts.EChartsType): number[] => axisModels(c).map((m) => m.getCategories().length)

afterEach(() => {
  chart?.dispose()
  chart = null
})

describe('on a real chart', () => {
  it('draws the description', () => {
    const svg = drawn(120).renderToSVGString()
    expect(svg).toContain('<svg')
    expect(readBack(chart as echarts.EChartsType).series.map((s) => s.name)).toEqual(['日K', 'MA3', 'MA5', 'MA20', 'MA60', 'VMA5', 'VMA10', 'Volume', 'MACD DIF', 'MACD DEA', 'MACD BAR'])
  })

  it('merges stepping patches into the same series, keeping the marks when none are given', () => {
    const c = drawn(120)
    const stepper = createChartStepper(settings, false)
    for (let n = 121; n <= 125; n++) {
      stepper.sync(bars.slice(0, n))
      c.setOption(stepper.patch())
    }
    const option = readBack(c)
    expect(option.series).toHaveLength(11)
    // The chart keeps the rows and dates it was handed instead of copying them.
    const patch = stepper.patch()
    c.setOption(patch)
    const last = patch as unknown as ReadBack
    const handed = new Map(last.series.map((s) => [s.id, s.data]))
    expect(readBack(c).series.every((s) => s.data === handed.get(s.id))).toBe(true)
    expect(readBack(c).xAxis[0].data).toBe(last.xAxis[0].data)
    // Typed rows: candles carry five values, volume bars three, lines two.
    const width = (name: string): number => (name === '日K' ? 5 : name === 'Volume' ? 3 : 2)
    expect(option.series.every((s) => s.data.length === 125 * width(s.name))).toBe(true)
    expect(option.xAxis.map((x) => x.data.length)).toEqual([125, 125, 125])
    expect(option.series[0].markPoint?.data).toHaveLength(1)
    c.setOption(stepper.patch({ marks: [buyMark(bars[123][0], bars[123][3], 1)] }))
    expect((readBack(c).series[0].markPoint?.data[0] as { name: string }).name).toBe('B100')
    expect(c.renderToSVGString()).toContain('<svg')
  })

  it('draws stepped volume bars and candles in their colours, hidden MACD warm-up bars not at all', () => {
    const c = drawn(40)
    const stepper = createChartStepper(settings, false)
    stepper.sync(bars.slice(0, 45))
    c.setOption(stepper.patch({ zoom: { start: 0, end: 100 } }))
    const svg = c.renderToSVGString()
    const count = (pattern: RegExp): number => svg.match(pattern)?.length ?? 0
    const rising = bars.slice(0, 45).filter((b) => b[2] >= b[1]).length
    // Opacity 0.9 of the series multiplies the fills' own alpha.
    expect(count(/fill="rgb\(255,75,75\)" fill-opacity="0.135"/g)).toBe(rising)
    expect(count(/fill="rgb\(50,200,80\)" fill-opacity="0.72/g)).toBe(45 - rising)
    expect(count(/fill="rgb\(239,35,42\)" fill-opacity="0.315" stroke="#ef232a"/g)).toBe(rising)
    expect(count(/fill="rgb\(20,177,67\)" fill-opacity="0.495\d*" stroke="#14b143"/g)).toBe(45 - rising)
    // 45 MACD bars, the first 25 hidden.
    expect(count(/fill="rgb\(255,75,75\)" fill-opacity="0.8"/g) + count(/fill="rgb\(50,200,80\)" fill-opacity="0.8"/g)).toBe(20)
  })

  it('keeps the three panes on the same bars at the same x, also when a fresh stepper draws fewer', () => {
    const c = drawn(120)
    // The same width in every pane: a bar stands at the same x in all three.
    const widths = [0, 1, 2].map((k) => (c as unknown as { getModel(): { getComponent(t: string, i: number): { coordinateSystem: { getRect(): { width: number } } } } }).getModel().getComponent('grid', k).coordinateSystem.getRect().width)
    expect(new Set(widths).size).toBe(1)
    const grown = createChartStepper(settings, false)
    grown.sync(bars.slice(0, 150))
    c.setOption(grown.patch({ zoom: { start: 50, end: 100 } }), { replaceMerge: ['series'] })
    expect(extents(c)).toEqual([0, 1, 2].map(() => [75, 149]))
    const shorter = createChartStepper(settings, false)
    shorter.sync(bars.slice(0, 60))
    c.setOption(shorter.patch({ zoom: { start: 0, end: 100 } }), { replaceMerge: ['series'] })
    expect(extents(c)).toEqual([0, 1, 2].map(() => [0, 59]))
    expect(categoryCounts(c)).toEqual([60, 60, 60])
  })

  it('moves the inside zoom window with justZoom and the tool row', () => {
    const c = drawn(100)
    const inside = (): number[][] => readBack(c).dataZoom.filter((z) => z.type === 'inside').map((z) => [z.start, z.end])
    justZoom(c, 40)
    expect(inside()).toEqual([[40, 100]])
    const restore = ZOOM_TOOLS.find((tool) => tool.title === '恢复')
    restore?.act?.(c)
    expect(inside()).toEqual([[68, 100]])
    // After steps the candles are typed rows: still the last 32 of 110 bars, not of 550 numbers.
    const stepper = createChartStepper(settings, false)
    stepper.sync(bars.slice(0, 110))
    c.setOption(stepper.patch())
    restore?.act?.(c)
    expect(inside()).toEqual([[(78 / 110) * 100, 100]])
    // "区间缩放" over bars 80 to 90, dragged either way.
    zoomToBars(c, 90.4, 79.6)
    expect(inside()).toEqual([[(80 / 109) * 100, (90 / 109) * 100]])
    expect(extents(c)[0]).toEqual([80, 90])
  })
})
