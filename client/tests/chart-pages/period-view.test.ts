import { describe, expect, it } from 'vitest'
import type { Bar } from '../../chart/bar'
import { buyMark, sellMark, switchStartMark } from '../../chart/option/marks'
import { moveMarksToPeriod, periodBars, periodZoom } from '../../chart/period-view'
import { dayBar } from '../chart/fixtures'

// Mon 4 March 2024 to Fri 15 March, and Mon 1 April.
const daily: Bar[] = ['20240304', '20240305', '20240306', '20240307', '20240308', '20240311', '20240312', '20240313', '20240314', '20240315', '20240401'].map((d) => dayBar(d))

describe('moving marks onto weekly and monthly bars', () => {
  const weeks = periodBars(daily, 'week')
  const months = periodBars(daily, 'month')

  it.each([
    ['a Wednesday buy goes to its week, at the daily low it had', buyMark('20240306', 5, 0.5), weeks, ['20240308', 5]],
    ['a dashed date is read as its digits', sellMark('2024-03-12', 13, 1), weeks, ['20240315', 13]],
    ['a mark after the last bar goes to the last bar', switchStartMark('20240405', 2), weeks, ['20240401', 2]],
    ['a March mark goes to the March bar', buyMark('20240311', 10, 1), months, ['20240315', 10]],
  ])('%s', (_, mark, bars, coord) => {
    expect(moveMarksToPeriod([mark], bars, bars === weeks ? 'week' : 'month')[0].coord).toEqual(coord)
  })

  it('leaves marks where they are in the daily view', () => {
    const mark = buyMark('20240306', 5, 0.5)
    expect(moveMarksToPeriod([mark], daily, 'day')).toEqual([mark])
  })

  it('keeps a mark without a date', () => {
    const mark = { ...buyMark('', 5, 0.5) }
    expect(moveMarksToPeriod([mark], weeks, 'week')[0].coord).toEqual(['', 5])
  })

  it('shows the newest quarter of daily bars and nearly all weekly and monthly bars', () => {
    expect([periodZoom('day'), periodZoom('week'), periodZoom('month')]).toEqual([
      { start: 75, end: 100 },
      { start: 1, end: 100 },
      { start: 1, end: 100 },
    ])
  })
})
