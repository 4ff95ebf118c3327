// The operations every chart page shares, on a real ECharts instance: period toggles with the marks,
// the redraw of a trade outside the daily view, the redraw after the settings page, a pane's menu.
import * as echarts from 'echarts'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { pages } from '../../app/navigation'
import { storage } from '../../app/storage'
import { answerActionSheet } from '../../app/ui'
import { ui } from '../../app/ui/ui-state'
import { dailyBars, flushChartStorage, setOption } from '../../chart/draw-chart'
import { buyMark } from '../../chart/option/marks'
import type { ChartPage } from '../../chart/page/chart-page'
import { createChartPageBase, SETTINGS_URL } from '../../chart/page/chart-page-base'
import { emptyHeader } from '../../chart/price-header'
import { periodBars } from '../../chart/period-view'
import { defaultSettings } from '../../chart/settings'
import { randomBars } from '../chart/fixtures'

interface ReadBack {
  series: Array<{ name: string; data: unknown[]; markPoint?: { data: Array<{ name: string; coord: [string, number]; symbol: string }> } }>
  dataZoom: Array<{ type: string; start: number; end: number }>
}

const bars = randomBars(160, 21)
let chart: echarts.EChartsType
let page: ChartPage

beforeEach(() => {
  storage.clear()
  pages.relaunch('/pages/index/index')
  chart = echarts.init(null as never, null, { renderer: 'svg', ssr: true, width: 750, height: 600 })
  const chartData = bars.slice(0, 130)
  page = {
    chart,
    chartData,
    TtrainingData: bars.slice(120),
    buySellPoints: [buyMark(bars[125][0], bars[125][3], 0.5)],
    periodMode: 'day',
    indicatorButtons: [],
    indicatorValues: {},
    stepper: null,
    ...emptyHeader(),
    updateNetAndRate: vi.fn(),
  }
  setOption(chart, chartData)
})

afterEach(() => chart.dispose())

const readBack = (): ReadBack => chart.getOption() as unknown as ReadBack
const marks = () => (readBack().series[0].markPoint?.data ?? []).map((m) => [m.name, m.symbol, m.coord[0]])

describe('value lines', () => {
  const ma = () => page.indicatorValues.ma_0 ?? []
  const average = (values: number[]) => values.reduce((a, b) => a + b, 0) / values.length

  it('follow the bars drawn: weekly figures in the weekly view, daily ones back in the daily view', () => {
    const base = createChartPageBase(page)
    page.zbMethod = () => base.zbMethod()
    base.zbMethod()
    const daily = ma().map((item) => item.value)
    expect(Number(ma()[0].value)).toBeCloseTo(average(page.chartData.slice(-3).map((b) => b[2])), 2)
    base.switchPeriod('week')
    const weeks = periodBars(page.chartData, 'week')
    expect(ma()[0].name).toBe('MA3')
    expect(Number(ma()[0].value)).toBeCloseTo(average(weeks.slice(-3).map((b) => b[2])), 2)
    base.switchPeriod('day')
    expect(ma().map((item) => item.value)).toEqual(daily)
  })

  it('show nothing before the page has its own chart (the stored values may be another page’s)', () => {
    const bare: ChartPage = { ...page, chart: null }
    createChartPageBase(bare).zbMethod()
    const values = Object.values(bare.indicatorValues).flatMap((items) => items ?? [])
    expect(bare.indicatorButtons.map((b) => b.text)).toEqual(['MA ▼', 'VOL ▼', 'MACD ▼'])
    expect(values.length).toBeGreaterThan(0)
    expect(values.every((item) => item.value === '')).toBe(true)
  })
})

describe('period toggles', () => {
  it('draws weekly bars with the start pin and the trade marks on their weeks, and back', () => {
    const base = createChartPageBase(page)
    base.switchPeriod('week')
    expect(page.periodMode).toBe('week')
    expect(storage.get('periodMode')).toBe('week')
    const weekly = readBack().series[0].data.length
    expect(weekly).toBeLessThan(130 / 4)
    expect(readBack().dataZoom.find((z) => z.type === 'inside')).toMatchObject({ start: 1, end: 100 })
    const [pin, buy] = marks()
    expect([pin[0], pin[1], buy[0]]).toEqual(['开始', 'pin', 'B50'])
    expect(Number(buy[2])).toBeGreaterThanOrEqual(Number(bars[125][0]))
    base.switchPeriod('day')
    expect(readBack().series[0].data).toHaveLength(130)
    expect(marks()).toEqual([
      ['开始', 'pin', bars[120][0]],
      ['B50', 'arrow', bars[125][0]],
    ])
    // The daily series stays the one to convert.
    expect(dailyBars()).toHaveLength(130)
  })

  it('redraws a trade made in the weekly view as weekly bars with the new mark', () => {
    const base = createChartPageBase(page)
    base.switchPeriod('week')
    page.buySellPoints = [...page.buySellPoints, buyMark(bars[129][0], bars[129][3], 1)]
    base.updateChartData(page.chartData)
    expect(readBack().series[0].data.length).toBeLessThan(130 / 4)
    expect(marks().map((m) => m[0])).toEqual(['开始', 'B50', 'B100'])
    expect(page.updateNetAndRate).toHaveBeenCalled()
  })
})

describe('the settings round trip', () => {
  it('redraws with the new settings in the current period when the page shows again', () => {
    const base = createChartPageBase(page)
    base.switchPeriod('month')
    base.openSettings()
    expect(`/${pages.current?.route}?from=${pages.current?.query.from}`).toBe(SETTINGS_URL)
    storage.set('settings', { ...defaultSettings(), maList: [10, 30] })
    base.refreshIndicators()
    expect(readBack().series.map((s) => s.name).slice(0, 3)).toEqual(['日K', 'MA10', 'MA30'])
    expect(readBack().series[0].data.length).toBeLessThan(10)
    expect(page.periodMode).toBe('month')
  })

  it('only steps the chart up to date when the page shows without a settings visit', () => {
    const base = createChartPageBase(page)
    base.refreshIndicators()
    expect(page.stepper?.length).toBe(130)
    expect(marks().map((m) => [m[0], m[1]])).toEqual([
      ['开始', 'circle'],
      ['B50', 'arrow'],
    ])
  })
})

describe('indicator menus', () => {
  it('puts the picked indicator into the pane and keeps it in the settings', async () => {
    const base = createChartPageBase(page)
    page.zbMethod = () => base.zbMethod()
    const picked = base.showIndicOptions('vol')
    expect(ui.actionSheet?.itemList).toEqual(['VOL', 'MACD', 'KDJ', 'RSI'])
    answerActionSheet(2)
    await picked
    expect(storage.get('settings').series).toEqual([
      { indicator: 'MA', position: 0 },
      { indicator: 'KDJ', position: 1 },
      { indicator: 'MACD', position: 2 },
    ])
    expect(readBack().series.map((s) => s.name)).toContain('K')
    expect(page.indicatorButtons.map((b) => b.text)).toEqual(['MA ▼', 'KDJ ▼', 'MACD ▼'])
  })

  it('changes nothing when the menu is dismissed', async () => {
    const base = createChartPageBase(page)
    const picked = base.showIndicOptions('ma')
    answerActionSheet(null)
    await picked
    flushChartStorage()
    expect(storage.get('settings').series[0]).toEqual({ indicator: 'MA', position: 0 })
  })
})
