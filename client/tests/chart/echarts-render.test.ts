// The description and the stepping patch applied to a real ECharts instance (server-side SVG rendering,
// no DOM): ECharts accepts them, the patch reaches the series the description made, and the zoom helpers
// work on the description ECharts reads back.
import * as echarts from 'echarts'
import { afterEach, describe, expect, it } from 'vitest'
import { buildChartOption } from '../../chart/option/build-chart-option'
import { buyMark } from '../../chart/option/marks'
import { createChartStepper } from '../../chart/option/step-patch'
import { defaultSettings } from '../../chart/settings'
import { justZoom } from '../../chart/zoom'
import { randomBars } from './fixtures'

interface ReadBack {
  series: Array<{ id: string; name: string; data: unknown[]; markPoint?: { data: unknown[] } }>
  xAxis: Array<{ data: string[] }>
  dataZoom: Array<{ type: string; start: number; end: number }>
}

const bars = randomBars(200, 77)
const settings = defaultSettings()
let chart: echarts.EChartsType | null = null

function drawn(count: number): echarts.EChartsType {
  chart = echarts.init(null, null, { renderer: 'svg', ssr: true, width: 750, height: 600 })
  chart.setOption(buildChartOption(chart, bars.slice(0, count), settings, { screen: { width: 750, height: 600 } }), true)
  return chart
}

const readBack = (c: echarts.EChartsType): ReadBack => c.getOption() as unknown as ReadBack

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
    expect(option.series.every((s) => s.data.length === 125)).toBe(true)
    expect(option.xAxis.map((x) => x.data.length)).toEqual([125, 125, 125])
    expect(option.series[0].markPoint?.data).toHaveLength(1)
    c.setOption(stepper.patch({ marks: [buyMark(bars[123][0], bars[123][3], 1)] }))
    expect((readBack(c).series[0].markPoint?.data[0] as { name: string }).name).toBe('B100')
    expect(c.renderToSVGString()).toContain('<svg')
  })

  it('moves the inside zoom window with justZoom and the tool buttons', () => {
    const c = drawn(100)
    justZoom(c, 40)
    expect(readBack(c).dataZoom.filter((z) => z.type === 'inside').map((z) => [z.start, z.end])).toEqual([[40, 100]])
    const toolbox = (buildChartOption(c, bars.slice(0, 100), settings).toolbox as { feature: Record<string, { onclick: () => void }> }).feature
    toolbox.myRestore.onclick()
    expect(readBack(c).dataZoom.filter((z) => z.type === 'inside').map((z) => [z.start, z.end])).toEqual([[68, 100]])
  })
})
