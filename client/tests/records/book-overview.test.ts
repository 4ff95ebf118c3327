import { describe, expect, it } from 'vitest'
import { lineChartOption } from '../../chart/option/line-chart'
import type { RecordBook } from '../../common/record-types'
import { analysisOverview, replayOverview, topStocks } from '../../common/records/book-overview'
import { rec } from './fixtures'

describe('replay centre', () => {
  it.each([
    ['an empty book', {}, { runs: 0, latest: '无记录', winRate: '0.0%', avgReturn: '+0.00%', avgDays: '0.0天', best: '+0.00%', lowest: '0.00%' }],
    [
      'one run of −2.5: best and lowest alike, no plus sign',
      { '20240105': [rec({ totalReturnRate: -2.5, trainingDays: 12 })] },
      { runs: 1, latest: '2024-01-05', winRate: '0.0%', avgReturn: '-2.50%', avgRises: false, avgDays: '12.0天', best: '-2.50%', lowest: '-2.50%' },
    ],
    [
      'two days: the later key is the latest; odd figures count as 0',
      {
        '20240301': [rec({ totalReturnRate: 4, trainingDays: 10 }), rec({ totalReturnRate: 'x' as never, trainingDays: undefined })],
        '20240105': [rec({ totalReturnRate: -1, trainingDays: 5 })],
      },
      { runs: 3, latest: '2024-03-01', winRate: '33.3%', avgReturn: '+1.00%', avgRises: true, avgDays: '5.0天', best: '+4.00%', lowest: '-1.00%' },
    ],
  ])('%s', (_, book, expected) => {
    expect(replayOverview(book as RecordBook)).toMatchObject(expected)
  })
})

describe('analysis page', () => {
  it('shows empty figures for an empty book', () => {
    expect(analysisOverview({})).toEqual({
      period: '', totalReturn: '0.00%', avgReturn: '0.00%', avgDrawdown: '0.00%', avgWinRate: '0.00%',
      recordsLine: '0条（盈0条，亏0条）', topStocks: [], points: [],
    })
  })

  it('averages the runs in book order and counts gains and losses', () => {
    const overview = analysisOverview({
      '20240110': [rec({ stockCode: 'B', totalReturnRate: -2, maxDrawdown: '3.00', winRate: '0.00' })],
      '20240102': [rec({ stockCode: 'A', totalReturnRate: 5, maxDrawdown: '1.00', winRate: '100' }), rec({ stockCode: 'A', totalReturnRate: 0, maxDrawdown: 'n/a', winRate: 0 })],
    })
    expect(overview).toMatchObject({
      period: '2024-01-02 至 2024-01-10', totalReturn: '3.00%', avgReturn: '1.00%', avgDrawdown: '1.33%', avgWinRate: '33.33%',
      recordsLine: '3条（盈1条，亏1条）',
    })
    expect(overview.points.map((p) => [p.date, p.totalReturnRate, p.maxDrawdown])).toEqual([
      ['2024-01-02', 5, 1], ['2024-01-02', 0, 0], ['2024-01-10', -2, 3],
    ])
  })

  it('ranks the most trained stocks, ties in order of first appearance', () => {
    const codes = ['C', 'A', 'B', 'A', 'C', 'B', 'A', 'B']
    const records = codes.map((stockCode, i) => rec({ stockCode, stockName: i === 0 ? '' : `名${stockCode}`, totalReturnRate: 1 }))
    expect(topStocks(records).map((s) => [s.code, s.name, s.count, s.totalReturn])).toEqual([
      ['A', '名A', 3, 3], ['B', '名B', 3, 3], ['C', '未知', 2, 2],
    ])
  })
})

describe('the analysis line chart', () => {
  it.each([
    [false, '#007aff', 'rgba(0,122,255,0.3)'],
    [true, '#14b143', 'rgba(20,177,67,0.3)'],
  ])('falling %s draws in %s fading from %s', (falling, colour, top) => {
    const option = lineChartOption({ title: '收益率', dates: ['2024-01-02'], values: [5], falling }) as any
    expect(option.title).toMatchObject({ text: '收益率', left: 'center', textStyle: { fontSize: 14 } })
    expect(option.xAxis.axisLabel).toEqual({ fontSize: 10, rotate: 45 })
    expect(option.series[0]).toMatchObject({ type: 'line', smooth: true, data: [5], lineStyle: { color: colour } })
    expect(option.series[0].areaStyle.color.colorStops).toEqual([{ offset: 0, color: top }, { offset: 1, color: 'rgba(255,255,255,0)' }])
  })
})
