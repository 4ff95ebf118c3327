import { describe, expect, it } from 'vitest'
import { campAverage, campExerciseOption, patternMarks } from '../../chart/option/camp-exercise-option'
import { parseCampBars } from '../../common/camp/camp-bars'

const bars = parseCampBars(Array.from({ length: 8 }, (_, i) => [`2024010${i + 1}`, 10, 12 + i, 9 - i / 10, 10 + i, 100 * (i + 1), 0]))

describe('camp exercise chart', () => {
  it('averages the close with no value before a full window', () => {
    expect(campAverage(bars, 5)).toEqual([null, null, null, null, 12, 13, 14, 15])
    expect(campAverage(bars.slice(0, 3), 5)).toEqual([null, null, null])
  })

  it.each([
    ['a one-bar pattern', 'hammer', 2, 'point'],
    ['an engulfing over two bars', 'bullish_engulfing', 6, 'area'],
    ['a star over three bars', 'morning_star', 5, 'area'],
    ['a star whose third bar is not shown', 'morning_star', 6, 'none'],
    ['no pattern index', 'hammer', null, 'none'],
    ['no pattern', '', 3, 'none'],
  ])('%s', (_, pattern, index, expected) => {
    const marks = patternMarks(bars, pattern, index)
    expect(marks.markArea ? 'area' : marks.markPoint ? 'point' : 'none').toBe(expected)
  })

  it('spans the band over the marked bars with a tenth of their range above and below', () => {
    const { markArea } = patternMarks(bars, 'bullish_engulfing', 0) as { markArea: { data: [[{ coord: unknown[] }, { coord: unknown[] }]] } }
    const [[from, to]] = markArea.data
    expect(from.coord[0]).toBe('20240101')
    expect(to.coord[0]).toBe('20240102')
    expect(from.coord[1]).toBeCloseTo(8.9 - 0.41)
    expect(to.coord[1]).toBeCloseTo(13 + 0.41)
  })

  it('draws candles, three averages and volume with the trades as arrows', () => {
    const option = campExerciseOption({ bars, pattern: 'doji', patternIndex: 1, trades: [{ side: 'buy', index: 2, label: 'B50%' }, { side: 'sell', index: 9, label: 'S100%' }] }) as any
    expect(option.series.map((s: { name: string }) => s.name)).toEqual(['K线', 'MA5', 'MA10', 'MA20', '成交量'])
    expect(option.yAxis[1].max).toBe(960)
    const points = option.series[0].markPoint.data
    expect(points.map((p: { symbol: string; name?: string }) => p.name ?? p.symbol)).toEqual(['circle', 'B50%'])
    expect(option.series[0].data[0].itemStyle.color).toBe('#4CAF50')
    expect(option.series[0].data[1].itemStyle.color).toBe('#f44336')
  })
})
