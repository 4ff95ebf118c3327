import type { SeriesOption } from 'echarts'
import { describe, expect, it } from 'vitest'
import type { Bar } from '../../chart/bar'
import { getLatestValues } from '../../chart/indicators/latest-values'
import { createIncrementer } from '../../chart/indicators/incrementer'
import { recalcAll } from '../../chart/indicators/recalc-all'
import { buildChartOption } from '../../chart/option/build-chart-option'
import { buyMark } from '../../chart/option/marks'
import { createChartStepper, stepperFor } from '../../chart/option/step-patch'
import type { TrainingSettings } from '../../chart/settings'
import { defaultSettings } from '../../chart/settings'
import { randomBars } from './fixtures'

type Patched = SeriesOption & { data: unknown[]; markPoint?: { data: unknown[] } }

const bars = randomBars(300, 31)
const allPanes: TrainingSettings = { ...defaultSettings(), series: [{ indicator: 'BOLL', position: 0 }, { indicator: 'KDJ', position: 1 }, { indicator: 'RSI', position: 2 }, { indicator: 'MA', position: 0 }, { indicator: 'VOL', position: 1 }, { indicator: 'MACD', position: 2 }] }

function stepped(settings: TrainingSettings, fastRender: boolean, upTo: number, from = 120) {
  const stepper = createChartStepper(settings, fastRender)
  stepper.sync(bars.slice(0, from))
  for (let n = from + 1; n <= upTo; n++) stepper.sync(bars.slice(0, n))
  return stepper
}

const seriesById = (series: unknown): Map<string, Patched> => new Map((series as Patched[]).map((s) => [String(s.id), s]))

// Typed series data back into rows; the first value of a row is its bar's index.
function rows(data: unknown, width: number): number[][] {
  const typed = data as Float64Array
  expect(typed).toBeInstanceOf(Float64Array)
  const result = Array.from({ length: typed.length / width }, (_, i) => Array.from(typed.subarray(i * width, (i + 1) * width)))
  expect(result.map((row) => row[0])).toEqual(result.map((_, i) => i))
  return result
}
// A line's values, gaps as null.
const values = (data: unknown): Array<number | null> => rows(data, 2).map(([, v]) => (Number.isNaN(v) ? null : v))
// The lines as the chart reads them: MA text entries are numbers; null and NaN are gaps.
const asDrawn = (line: readonly unknown[]): Array<number | null> => line.map((e) => (e === null || Number.isNaN(Number(e)) ? null : Number(e)))

describe('stepping patch', () => {
  it('lists the candles, then per pane assignment its series with the volume bars before their averages', () => {
    const patch = stepped(defaultSettings(), false, 121).patch()
    expect((patch.series as Patched[]).map((s) => s.name)).toEqual(['日K', 'MA3', 'MA5', 'MA20', 'MA60', 'Volume', 'VMA5', 'VMA10', 'MACD DIF', 'MACD DEA', 'MACD BAR'])
  })

  it('addresses the same series as the full description, by id', () => {
    const full = (buildChartOption(bars, allPanes).series as Patched[]).map((s) => s.id).sort()
    const patch = (stepped(allPanes, false, 150).patch().series as Patched[]).map((s) => s.id).sort()
    expect(patch).toEqual(full)
  })

  it.each([
    ['whole-series lines on training pages', false],
    ['bar-by-bar lines with the fast render', true],
  ])('carries the lines of a full update after every step: %s', (_, fastRender) => {
    const stepper = createChartStepper(allPanes, fastRender)
    for (const n of [1, 2, 30, 31, 200, 300]) {
      stepper.sync(bars.slice(0, n))
      const shown = bars.slice(0, n)
      const lines = fastRender ? fedIncrementer(shown, allPanes) : recalcAll(shown, allPanes)
      const hide = <T>(line: readonly T[]) => line.map((v, i) => (i < 25 ? null : v))
      const byName = new Map((stepper.patch().series as Patched[]).map((s) => [s.name, s.data]))
      expect(rows(byName.get('日K'), 5).map((row) => row.slice(1))).toEqual(shown.map((b) => [b[1], b[2], b[3], b[4]]))
      expect(values(byName.get('MA20'))).toEqual(asDrawn(lines.MA['20']))
      expect(values(byName.get('VMA10'))).toEqual(asDrawn(lines.VMA['10']))
      expect(values(byName.get('RSI24'))).toEqual(asDrawn(lines.RSI['24']))
      expect([values(byName.get('K')), values(byName.get('Upper'))]).toEqual([asDrawn(lines.KDJ.k), asDrawn(lines.BOLL.upper)])
      // The warm-up of the three MACD lines is hidden below slow − 1.
      expect([values(byName.get('MACD DIF')), values(byName.get('MACD DEA')), values(byName.get('MACD BAR'))]).toEqual([hide(lines.MACD.dif), hide(lines.MACD.dea), hide(lines.MACD.bar)])
      expect(stepper.latestValues()).toEqual(getLatestValues(shown, allPanes))
      expect((stepper.patch().xAxis as Array<{ data: string[] }>).map((x) => [...x.data])).toEqual([0, 1, 2].map(() => shown.map((b) => b[0])))
    }
  })

  it('flags each volume bar as rising (close at or above open) or falling', () => {
    const up: Bar = ['20240102', 10, 10, 9, 11, 100]
    const down: Bar = ['20240103', 10, 9, 8, 11, 200]
    const stepper = createChartStepper(defaultSettings(), false)
    stepper.sync([up, down])
    const volume = seriesById(stepper.patch().series).get('1:Volume') as Patched
    expect(rows(volume.data, 3)).toEqual([
      [0, 100, 1],
      [1, 200, 0],
    ])
  })

  it('keeps the rows handed out earlier unchanged while it grows', () => {
    const stepper = createChartStepper(defaultSettings(), false)
    stepper.sync(bars.slice(0, 250))
    const before = (stepper.patch().series as Patched[]).map((s) => Array.from(s.data as unknown as Float64Array))
    const views = (stepper.patch().series as Patched[]).map((s) => s.data as unknown as Float64Array)
    stepper.sync(bars.slice(0, 300))
    expect(views.map((v) => Array.from(v))).toEqual(before)
  })

  it('sets the label room of every pane in its first patch, and again only when it grows', () => {
    const stepper = createChartStepper(defaultSettings(), false)
    stepper.sync(bars.slice(0, 120))
    const first = stepper.patch()
    const right = (first.grid as Array<{ right: number }>)[0].right
    expect(first.grid).toEqual([{ right }, { right }, { right }])
    stepper.sync(bars.slice(0, 121))
    expect(stepper.patch().grid).toBeUndefined()
    // A bar ten times higher needs a wider label: the room grows with that step only.
    const high = bars[120]
    stepper.sync([...bars.slice(0, 121), [high[0] + '1', 10 * high[1], 10 * high[2], 10 * high[3], 10 * high[4], high[5]]])
    expect((stepper.patch().grid as Array<{ right: number }>)[0].right).toBeGreaterThan(right)
    expect(stepper.patch().grid).toBeUndefined()
  })

  it('replaces the candlestick marks only when given, and carries a zoom window when given', () => {
    const stepper = stepped(defaultSettings(), false, 130)
    const plain = stepper.patch()
    expect((plain.series as Patched[])[0].markPoint).toBeUndefined()
    expect(plain.dataZoom).toBeUndefined()
    const mark = buyMark(bars[125][0], bars[125][3], 0.5)
    const marked = stepper.patch({ marks: [mark], zoom: { start: 60, end: 100 } })
    expect((marked.series as Patched[])[0].markPoint?.data).toEqual([mark])
    expect(marked.dataZoom).toEqual([{ type: 'inside', start: 60, end: 100 }])
  })
})

function fedIncrementer(shown: readonly Bar[], settings: TrainingSettings) {
  const incrementer = createIncrementer(settings)
  for (const bar of shown) incrementer.addBar(bar)
  return incrementer.getResult()
}

describe('keeping a stepper between steps', () => {
  const settings = defaultSettings()
  const first = stepperFor(null, settings, bars.slice(0, 100), true)

  it.each([
    ['keeps it while the series grows', settings, bars.slice(0, 101), true, true],
    ['starts afresh when the settings change', { ...settings, maList: [5, 10] }, bars.slice(0, 102), true, false],
    ['starts afresh when the series got shorter (a restarted run)', settings, bars.slice(0, 50), true, false],
    ['starts afresh when the bars fed are not the start of the series', settings, randomBars(120, 99), true, false],
    ['starts afresh when the page switches the fast render', settings, bars.slice(0, 103), false, false],
  ])('%s', (_, nextSettings, series, fastRender, same) => {
    const stepper = stepperFor(first, nextSettings, series, fastRender)
    expect(stepper === first).toBe(same)
    expect(stepper.length).toBe(series.length)
  })

  it('feeds a fresh stepper the whole series', () => {
    const shorter = bars.slice(0, 40)
    const stepper = stepperFor(first, settings, shorter, true)
    expect(stepper.length).toBe(40)
    expect(stepper.latestValues()).toEqual(getLatestValues(shorter, settings))
  })
})
