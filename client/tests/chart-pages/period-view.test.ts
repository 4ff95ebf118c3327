import { describe, expect, it } from 'vitest'
import type { Bar } from '../../chart/bar'
import { buyMark, liftStartPin, sellMark, switchStartMark, type ChartMark } from '../../chart/option/marks'
import { MARK_SIZE } from '../../chart/option/series-options'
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

describe('the start pin beside a sale on one weekly bar', () => {
  const LABEL = 20 // a label line and its gap, in pixels
  // Pixels above its price: the top of a sale's label, the bottom of the pin (y grows downwards).
  const saleTop = (sale: ChartMark) => -sale.symbolOffset![1] + ((sale.symbolSize as number) ?? MARK_SIZE) / 2 + LABEL
  const pinBottom = (pin: ChartMark) => -(pin.symbolOffset?.[1] ?? 0) - (pin.symbolSize as number) / 2

  it.each([
    ['portrait', sellMark('20240308', 10.2, 0.5)],
    ['landscape', sellMark('20240308', 10.2, 0.5, { offset: 6, size: 18 })],
  ])('%s: the pin stands above the sale and its label, at the higher price', (_, sale) => {
    const [pin, kept] = liftStartPin([switchStartMark('20240308', 10), sale], MARK_SIZE)
    expect(kept).toBe(sale)
    expect(pin.coord).toEqual(['20240308', 10.2])
    expect(pinBottom(pin)).toBeGreaterThanOrEqual(saleTop(sale))
  })

  it.each([
    ['a buy, drawn under its bar', buyMark('20240308', 9, 1)],
    ['a sale on another bar', sellMark('20240315', 10.2, 1)],
  ])('stays where it is beside %s', (_, other) => {
    const pin = switchStartMark('20240308', 10)
    expect(liftStartPin([pin, other], MARK_SIZE)).toEqual([pin, other])
  })
})
