import type { EChartsType } from 'echarts'
import { beforeEach, describe, expect, expectTypeOf, it } from 'vitest'
import { storage } from '../../app/storage'
import type { Bar } from '../../chart/bar'
import type { ChartHandle } from '../../chart/chart-handle'
import { displayedBarAt, setOption, storeDisplayedBars } from '../../chart/draw-chart'
import { getLatestValues } from '../../chart/indicators/latest-values'
import { convertToWeeklyData } from '../../chart/weekly-bars'
import { defaultSettings } from '../../chart/settings'
import { randomBars } from './fixtures'

describe('first drawing', () => {
  const bars = randomBars(80, 41)
  let applied: Array<[Record<string, unknown>, boolean | undefined]>
  const chart: ChartHandle = { getOption: () => ({}), setOption: (o, notMerge) => applied.push([o as Record<string, unknown>, notMerge]) }

  beforeEach(() => {
    storage.clear()
    applied = []
  })

  it('stores the series, the migrated settings and the latest values, and replaces the description', () => {
    storage.set('settings', { ...defaultSettings(), maList: [5, 20, 60] })
    setOption(chart, bars)
    const migrated = { ...defaultSettings(), maList: [3, 5, 20, 60] }
    expect(storage.get('newData')).toEqual(bars)
    expect(storage.get('originalDailyData')).toEqual(bars)
    expect(storage.get('settings')).toEqual(migrated)
    expect(storage.get('latestValues')).toEqual(getLatestValues(bars, migrated))
    expect(applied).toHaveLength(1)
    expect(applied[0][1]).toBe(true)
    expect((applied[0][0].series as Array<{ name: string }>).map((s) => s.name)).toContain('MA3')
  })

  it('lets the tooltip read the series displayed now, also after a period switch', () => {
    setOption(chart, bars)
    const tooltip = applied[0][0].tooltip as { formatter: (items: object[]) => string }
    const hovered = [{ seriesType: 'candlestick', seriesName: '日K', dataIndex: 0, value: [] }]
    expect(tooltip.formatter(hovered)).toContain(`开${bars[0][1].toFixed(2)}`)
    const weeks: Bar[] = convertToWeeklyData(bars)
    storeDisplayedBars(weeks)
    expect(displayedBarAt(0)).toEqual(weeks[0])
    expect(tooltip.formatter(hovered)).toContain(`收${weeks[0][2].toFixed(2)}`)
  })
})

it('takes an ECharts instance as the chart handle', () => {
  expectTypeOf<EChartsType>().toExtend<ChartHandle>()
})
