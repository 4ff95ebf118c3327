import type { BarSeriesOption, LineSeriesOption, SeriesOption } from 'echarts'
import { describe, expect, it } from 'vitest'
import type { Bar } from '../../chart/bar'
import { calculateMA } from '../../chart/indicators/ma'
import { calculateMACD } from '../../chart/indicators/macd'
import { buildChartOption } from '../../chart/option/build-chart-option'
import { buyMark, playerBadge, sellMark } from '../../chart/option/marks'
import { LABEL_MARGIN } from '../../chart/option/price-label-room'
import { SERIES_LAYER } from '../../chart/option/series-options'
import { createChartStepper } from '../../chart/option/step-patch'
import type { HoveredItem } from '../../chart/option/tooltip'
import { tooltipLines } from '../../chart/option/tooltip'
import type { TrainingSettings } from '../../chart/settings'
import { defaultSettings } from '../../chart/settings'
import { randomBars } from './fixtures'

const bars = randomBars(60, 17)
const wide = { width: 1920, height: 1080 }
const build = (settings: TrainingSettings, input: readonly Bar[] = bars) => buildChartOption(input, settings, { screen: wide })
const seriesOf = (settings: TrainingSettings): SeriesOption[] => build(settings).series as SeriesOption[]
const names = (settings: TrainingSettings): unknown[] => seriesOf(settings).map((s) => s.name)
const byName = (settings: TrainingSettings, name: string): SeriesOption => seriesOf(settings).find((s) => s.name === name) as SeriesOption
const withPanes = (...series: Array<[string, number]>): TrainingSettings => ({ ...defaultSettings(), series: series.map(([indicator, position]) => ({ indicator, position })) })

describe('series of the description', () => {
  it('with the default settings: candles, MA, VOL and MACD in order', () => {
    expect(names(defaultSettings())).toEqual(['日K', 'MA3', 'MA5', 'MA20', 'MA60', 'VMA5', 'VMA10', 'Volume', 'MACD DIF', 'MACD DEA', 'MACD BAR'])
  })

  it.each([
    ['BOLL, KDJ, RSI', withPanes(['BOLL', 0], ['KDJ', 1], ['RSI', 2]), ['日K', 'Upper', 'Middle', 'Lower', 'K', 'D', 'J', 'RSI6', 'RSI12', 'RSI24'], [0, 0, 0, 0, 1, 1, 1, 2, 2, 2]],
    ['assignments in stored order', withPanes(['MACD', 2], ['MA', 0]), ['日K', 'MACD DIF', 'MACD DEA', 'MACD BAR', 'MA3', 'MA5', 'MA20', 'MA60'], [0, 2, 2, 2, 0, 0, 0, 0]],
    ['an unknown indicator and a pane that does not exist contribute nothing', withPanes(['MA', 0], ['XYZ', 1], ['KDJ', 5], ['vol', 2]), ['日K', 'MA3', 'MA5', 'MA20', 'MA60'], [0, 0, 0, 0, 0]],
  ])('%s', (_, settings, expectedNames, panes) => {
    const series = seriesOf(settings) as Array<LineSeriesOption | BarSeriesOption>
    expect(series.map((s) => s.name)).toEqual(expectedNames)
    expect(series.map((s) => s.xAxisIndex ?? 0)).toEqual(panes)
    expect(series.map((s) => s.yAxisIndex ?? 0)).toEqual(panes)
  })

  it('gives every series its own id, also when both lower panes show the same indicator', () => {
    const ids = seriesOf(withPanes(['MA', 0], ['VOL', 1], ['VOL', 2])).map((s) => s.id)
    expect(new Set(ids).size).toBe(ids.length)
  })

  it.each([
    ['colours follow the drawn lines, not the list', [5, 0, 20], { MA5: '#F0B90B', MA20: '#F09B3A' }],
    ['the sixth line takes the first colour again', [3, 5, 10, 20, 30, 60], { MA3: '#F0B90B', MA5: '#F09B3A', MA10: '#A37EED', MA20: '#14b143', MA30: '#3A8BFF', MA60: '#F0B90B' }],
    ['cleared, zero and text entries draw nothing', ['', 0, 'x', 8], { MA8: '#F0B90B' }],
  ])('MA lines: %s', (_, maList, colours) => {
    const settings = { ...defaultSettings(), maList }
    const lines = seriesOf(settings).filter((s) => /^MA\d/.test(String(s.name))) as LineSeriesOption[]
    expect(Object.fromEntries(lines.map((s) => [s.name, s.lineStyle?.color]))).toEqual(colours)
  })

  it('leaves a third VMA line and a sixth RSI line to the palette of their series position', () => {
    const settings = { ...withPanes(['VOL', 1], ['RSI', 2]), volList: [5, 10, 20], rsiList: [1, 2, 3, 4, 5, 6] }
    expect((byName(settings, 'VMA20') as LineSeriesOption).lineStyle?.color).toBeUndefined()
    expect((byName(settings, 'RSI5') as LineSeriesOption).lineStyle?.color).toBe('#FFC107')
    expect((byName(settings, 'RSI6') as LineSeriesOption).lineStyle?.color).toBeUndefined()
  })

  it('carries the batch lines: MA as two-decimal text, MACD with its warm-up zeros', () => {
    const settings = defaultSettings()
    expect((byName(settings, 'MA5') as LineSeriesOption).data).toEqual(calculateMA(bars, 5))
    const dif = (byName(settings, 'MACD DIF') as LineSeriesOption).data as number[]
    expect(dif).toEqual(calculateMACD(bars, settings).dif)
    expect(dif.slice(0, 26).every((v) => v === 0)).toBe(true)
  })

  it('draws smoothed lines without symbols', () => {
    for (const s of seriesOf(defaultSettings()).filter((x) => x.type === 'line') as LineSeriesOption[]) {
      expect([s.smooth, s.showSymbol]).toEqual([true, false])
    }
  })
})

describe('colours of candles and bars', () => {
  const flat: Bar[] = [
    ['20240102', 10, 10, 9, 11, 100],
    ['20240103', 10, 9, 8, 11, 200],
    ['20240104', 9, 9, 8, 10, 300],
  ]

  it('paints a volume bar red when close ≥ open, else green', () => {
    const volume = byNameOf(flat, 'Volume') as BarSeriesOption
    const styles = (volume.data as Array<{ itemStyle: { color: string; borderColor: string } }>).map((d) => d.itemStyle)
    expect(styles).toEqual([
      { color: 'rgba(239,35,42,0.35)', borderColor: '#ef232a' },
      { color: 'rgba(20,177,67,0.55)', borderColor: '#14b143' },
      { color: 'rgba(239,35,42,0.35)', borderColor: '#ef232a' },
    ])
  })

  it('gives the candles the rising and falling fills and borders', () => {
    const candles = seriesOf(defaultSettings())[0] as { itemStyle: object; data: unknown[] }
    expect(candles.itemStyle).toEqual({ color: 'rgba(239,35,42,0.35)', color0: 'rgba(20,177,67,0.55)', borderColor: '#ef232a', borderColor0: '#14b143', opacity: 0.9, borderWidth: 1.2 })
    expect(candles.data[0]).toEqual([bars[0][1], bars[0][2], bars[0][3], bars[0][4]])
  })

  it.each([
    [0.01, 'rgba(255,75,75,0.8)'],
    [0, 'rgba(50,200,80,0.8)'],
    [-2, 'rgba(50,200,80,0.8)'],
  ])('paints a MACD bar of %d in %s', (value, colour) => {
    const macd = byName(defaultSettings(), 'MACD BAR') as BarSeriesOption
    const paint = macd.itemStyle?.color as unknown as (p: { value: number }) => string
    expect(paint({ value })).toBe(colour)
  })

  function byNameOf(input: Bar[], name: string): SeriesOption {
    return (build(defaultSettings(), input).series as SeriesOption[]).find((s) => s.name === name) as SeriesOption
  }
})

describe('panes, marks and zoom', () => {
  const option = build(defaultSettings())

  it('stacks three full-width panes that leave room for the price labels, with the dates on every category axis', () => {
    const grid = option.grid as Array<{ top: string; height: string; left: number; right: number; containLabel?: boolean }>
    expect(grid.map((g) => [g.top, g.height, g.left, g.containLabel])).toEqual([['2%', '52%', 0, undefined], ['56%', '16%', 0, undefined], ['74%', '24%', 0, undefined]])
    // Prices of two digits: the room of "dd.00" beside the axis, the same in every pane.
    expect(grid.slice(1).map((g) => g.right)).toEqual([grid[0].right, grid[0].right])
    expect(grid[0].right).toBeGreaterThan(4 + LABEL_MARGIN + 20)
    const dates = bars.map((b) => b[0])
    expect((option.xAxis as Array<{ data: string[]; gridIndex: number }>).map((x) => [x.gridIndex, x.data])).toEqual([[0, dates], [1, dates], [2, dates]])
    expect((option.yAxis as Array<{ splitNumber: number; scale: boolean }>).map((y) => [y.splitNumber, y.scale])).toEqual([[5, true], [2, true], [2, true]])
  })

  it('puts the start pin on the last bar, at its high, sized by the design units', () => {
    const last = bars[bars.length - 1]
    const markPoint = (option.series as Array<{ markPoint?: { data: unknown[] } }>)[0].markPoint
    expect(markPoint?.data).toEqual([
      { coord: [last[0], last[4]], name: '开始', symbol: 'pin', symbolSize: 14, label: { show: true, position: 'top', color: '#FF6B3C', fontSize: 23 }, itemStyle: { color: '#FF6B3C', borderColor: '#FF3B30', borderWidth: 2 } },
    ])
    const small = buildChartOption(bars, defaultSettings(), { screen: { width: 400, height: 800 } })
    expect((small.series as Array<{ markPoint: { data: Array<{ label: { fontSize: number } }> } }>)[0].markPoint.data[0].label.fontSize).toBe(12)
  })

  it('shows the newest quarter through one inside zoom window over the three panes', () => {
    expect(option.dataZoom).toEqual([{ type: 'inside', xAxisIndex: [0, 1, 2], start: 75, end: 100 }])
  })

  // A series or mark left on the axes' canvas would be drawn under the grid of its pane.
  it('keeps every series, the marks and the pointer on the layer above the axes, also in a stepping patch', () => {
    const stepper = createChartStepper(withPanes(['BOLL', 0], ['VOL', 1], ['MACD', 2]), false)
    stepper.sync(bars)
    const patch = stepper.patch({ marks: [buyMark(bars[5][0], bars[5][4], 0.5)] })
    for (const described of [option, patch]) {
      const series = described.series as Array<{ zlevel?: number; markPoint?: { zlevel?: number } }>
      expect(series.map((s) => s.zlevel)).toEqual(series.map(() => SERIES_LAYER))
      expect(series[0].markPoint?.zlevel).toBe(SERIES_LAYER)
    }
    expect((option.axisPointer as { zlevel?: number }).zlevel).toBe(SERIES_LAYER)
  })
})

describe('tooltip text', () => {
  const bar: Bar = ['20240102', 10, 10.5, 9.004, 11.456, 12345.6]
  const at = (i: number) => (i === 3 ? bar : undefined)
  const item = (seriesType: string, seriesName: string, value: unknown): HoveredItem => ({ seriesType, seriesName, dataIndex: 3, value })

  it.each([
    ['the displayed bar, then each indicator with two decimals', [item('candlestick', '日K', [0, 10, 10.5, 9, 11]), item('line', 'MA5', '12.30'), item('bar', 'Volume', 12345.6)], ['开10.00  收10.50  低9.00  高11.46  量12346', 'MA5: 12.30', 'Volume: 12345.60']],
    ['an empty line entry as "-"', [item('line', 'MA60', '-'), item('line', 'K', null), item('line', 'RSI6', undefined)], ['开10.00  收10.50  低9.00  高11.46  量12346', 'MA60: -', 'K: -', 'RSI6: -']],
    ['the second element of a pair', [item('line', 'DIF', [3, 0.126])], ['开10.00  收10.50  低9.00  高11.46  量12346', 'DIF: 0.13']],
  ])('lists %s', (_, items, lines) => {
    expect(tooltipLines(items, at)).toEqual(lines)
  })

  it('leaves out the price line when the displayed series has no bar there, and "-" for a missing price', () => {
    expect(tooltipLines([{ ...item('line', 'MA5', 1), dataIndex: 7 }], at)).toEqual(['MA5: 1.00'])
    expect(tooltipLines([item('line', 'MA5', 1)], () => ['x', NaN, 1, 1, 1, NaN])).toEqual(['开-  收1.00  低1.00  高1.00  量-', 'MA5: 1.00'])
  })
})

describe('trade marks', () => {
  it.each([
    ['a buy below the low, pointing up', buyMark('20240102', 9.5, 0.456), { coord: ['20240102', 9.5], name: 'B46', symbolRotate: 0, symbolOffset: [0, 10], label: { position: 'bottom', color: '#ef232a' } }],
    ['a sell above the high, pointing down', sellMark('20240102', 11, 1), { coord: ['20240102', 11], name: 'S100', symbolRotate: 180, symbolOffset: [0, -10], label: { position: 'top', color: '#14b143' } }],
    ['a landscape sell: 6 px and size 18', sellMark('20240102', 11, 0.25, { offset: 6, size: 18 }), { name: 'S25', symbolOffset: [0, -6], symbolSize: 18 }],
  ])('%s', (_, mark, expected) => {
    expect(mark).toMatchObject({ symbol: 'arrow', label: { show: true }, ...expected })
  })

  it('draws a player badge as an image without a label', () => {
    const badge = playerBadge('20240102', 9.5, 'sell', '他', { size: 20, offsetY: 12 })
    expect(badge.symbol).toMatch(/^image:\/\/data:image\/svg\+xml/)
    expect(decodeURIComponent(String(badge.symbol))).toContain('#14b143')
    expect(badge).toMatchObject({ label: { show: false }, symbolSize: 20, symbolOffset: [0, 12] })
  })
})
