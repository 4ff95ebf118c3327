// The stepping update on a real ECharts instance (server-side SVG): header, marks, zoom window, the
// stored series and values, and a stepper kept between steps.
import * as echarts from 'echarts'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { storage } from '../../app/storage'
import type { Bar } from '../../chart/bar'
import { flushChartStorage, setOption } from '../../chart/draw-chart'
import { getLatestValues } from '../../chart/indicators/latest-values'
import { buyMark, sellMark } from '../../chart/option/marks'
import type { ChartPage } from '../../chart/page/chart-page'
import { steppingMarks, upChart } from '../../chart/page/up-chart'
import { emptyHeader } from '../../chart/price-header'
import { defaultSettings } from '../../chart/settings'
import { insideZoomSpan } from '../../chart/zoom-span'
import { randomBars } from '../chart/fixtures'

const bars = randomBars(200, 12)
let chart: echarts.EChartsType

interface ReadBack {
  series: Array<{ id: string; name: string; markPoint?: { data: Array<{ name: string; symbol: string }> } }>
  dataZoom: Array<{ type: string; start: number; end: number }>
}

function page(overrides: Partial<ChartPage> = {}): ChartPage {
  return {
    chart,
    chartData: bars.slice(0, 120),
    TtrainingData: bars.slice(119),
    buySellPoints: [],
    periodMode: 'day',
    indicatorButtons: [],
    indicatorValues: {},
    stepper: null,
    ...emptyHeader(),
    ...overrides,
  }
}

beforeEach(() => {
  storage.clear()
  chart = echarts.init(null as never, null, { renderer: 'svg', ssr: true, width: 750, height: 600 })
  setOption(chart, bars.slice(0, 120))
})

afterEach(() => chart.dispose())

const readBack = (): ReadBack => chart.getOption() as unknown as ReadBack

describe('stepping update', () => {
  it('draws the newest bar, fills the header, stores the latest values and calls the page back', () => {
    const p = page({ updateNetAndRate: vi.fn(), zbMethod: vi.fn() })
    const shown = bars.slice(0, 121)
    upChart(shown, chart, p)
    expect(p).toMatchObject({ closingPrice: shown[120][2], openPrice: shown[120][1] })
    expect(storage.get('latestValues')).toEqual(getLatestValues(shown, defaultSettings()))
    expect(p.updateNetAndRate).toHaveBeenCalledOnce()
    expect(p.zbMethod).toHaveBeenCalledOnce()
    expect(chart.renderToSVGString()).toContain('<svg')
  })

  it('keeps a window of 25 bars 25 bars wide, the newest bar at the right edge', () => {
    const p = page()
    chart.setOption({ dataZoom: [{ type: 'inside', start: ((120 - 25) / 120) * 100, end: 100 }] })
    for (let n = 121; n <= 160; n++) upChart(bars.slice(0, n), chart, p)
    const span = insideZoomSpan(chart) as { start: number; end: number }
    expect(span.end).toBe(100)
    expect(Math.round(((span.end - span.start) / 100) * 160)).toBe(25)
  }, 30_000) // 40 real renders: slow on a busy machine

  it('reads the zoom window as the chart holds it, like the description read back', () => {
    chart.setOption({ dataZoom: [{ type: 'inside', start: 40, end: 90 }] })
    const inside = readBack().dataZoom.find((z) => z.type === 'inside')
    expect(insideZoomSpan(chart)).toEqual({ start: inside?.start, end: inside?.end })
    expect(insideZoomSpan({ getOption: () => ({ dataZoom: [{ type: 'inside', start: 10, end: 60 }] }), setOption: () => {} })).toEqual({ start: 10, end: 60 })
  })

  it('draws the stepping start circle and the trade marks, the opponent first when asked', () => {
    const own = [buyMark(bars[121][0], bars[121][3], 0.5)]
    const theirs = [sellMark(bars[121][0], bars[121][4], 1)]
    const p = page({ buySellPoints: own, opponentBuySellPoints: theirs })
    expect(steppingMarks(p)?.map((m) => m.name)).toEqual(['开始', 'B50'])
    expect(steppingMarks(p, { useAllBuySellPoints: true })?.map((m) => m.name)).toEqual(['开始', 'S100', 'B50'])
    expect(steppingMarks(p, { buySellPoints: [] })?.map((m) => m.name)).toEqual(['开始'])
    expect(steppingMarks(page({ TtrainingData: [] }))).toBeNull()
    upChart(bars.slice(0, 122), chart, p)
    const marks = readBack().series[0].markPoint?.data ?? []
    expect(marks.map((m) => [m.name, m.symbol])).toEqual([
      ['开始', 'circle'],
      ['B50', 'arrow'],
    ])
  })

  it('leaves the header alone with fewer than two bars', () => {
    const p = page({ closingPrice: 7, zbMethod: vi.fn() })
    upChart(bars.slice(0, 1), chart, p)
    expect(p.closingPrice).toBe(7)
    expect(p.zbMethod).not.toHaveBeenCalled()
  })

  it('keeps its stepper while the series grows and starts afresh after a restart', () => {
    const p = page()
    upChart(bars.slice(0, 121), chart, p)
    const first = p.stepper
    upChart(bars.slice(0, 122), chart, p)
    expect(p.stepper).toBe(first)
    upChart(bars.slice(0, 100), chart, p)
    expect(p.stepper).not.toBe(first)
    expect(p.stepper?.length).toBe(100)
  })

  it('drops the series of indicators no longer assigned when the settings changed', () => {
    const p = page()
    upChart(bars.slice(0, 121), chart, p)
    storage.set('settings', { ...defaultSettings(), series: [{ indicator: 'BOLL', position: 0 }, { indicator: 'RSI', position: 1 }] })
    upChart(bars.slice(0, 122), chart, p)
    expect(readBack().series.map((s) => s.name)).toEqual(['日K', 'Upper', 'Middle', 'Lower', 'RSI6', 'RSI12', 'RSI24'])
  })
})

describe('storing the displayed series while stepping', () => {
  it('writes the grown series once stepping pauses, not at every step', () => {
    vi.useFakeTimers()
    try {
      const set = vi.spyOn(storage, 'set')
      const p = page()
      for (let n = 121; n <= 130; n++) upChart(bars.slice(0, n), chart, p)
      const writes = (key: string) => set.mock.calls.filter(([k]) => k === key)
      expect(writes('newData')).toHaveLength(0)
      vi.advanceTimersByTime(1000)
      expect(writes('newData')).toHaveLength(1)
      expect(storage.get('newData')).toEqual(bars.slice(0, 130))
      expect(storage.get('originalDailyData')).toEqual(bars.slice(0, 130))
      set.mockRestore()
    } finally {
      vi.useRealTimers()
    }
  })

  it('writes at once when asked (a page going away), and a later first drawing wins over a pending write', () => {
    const p = page()
    upChart(bars.slice(0, 125), chart, p)
    flushChartStorage()
    expect((storage.get('newData') as Bar[]).length).toBe(125)
    upChart(bars.slice(0, 126), chart, p)
    setOption(chart, bars.slice(0, 50))
    flushChartStorage()
    expect((storage.get('newData') as Bar[]).length).toBe(50)
  })
})
