import { describe, expect, it } from 'vitest'
import { createCandleData } from '../../bench/candle-layer/candle-data'
import type { Box } from '../../bench/candle-layer/layout'
import { bandWidth, dateLabel, dateLabelIndexes, indexToX, lastBars, niceInterval, priceScale, priceToY, sameScale } from '../../bench/candle-layer/layout'
import type { Bar } from '../../chart/bar'

const BOX: Box = { left: 10, top: 20, width: 950, height: 300 }

describe('the visible bars', () => {
  it.each([
    // total, width, first, count
    [1000, 32, 968, 32],
    [20, 32, 0, 20],
    [0, 32, 0, 0],
  ])('of %s bars, %s wide: from %s, %s bars', (total, width, first, count) => {
    expect(lastBars(total, width)).toEqual({ first, count })
  })
})

describe('the price scale', () => {
  it.each([
    [0.23, 0.2],
    [0.9, 1],
    [1.6, 2],
    [3.3, 3],
    [4.1, 5],
    [7.5, 10],
    [0.031, 0.03],
    [440, 500],
  ])('rounds a step of %s to %s', (rough, nice) => {
    expect(niceInterval(rough)).toBe(nice)
  })

  it.each([
    // low, high, min, max, interval, decimals
    [10, 12, 10, 12.5, 0.5, 1],
    // The lowest price on a tick.
    [9.87, 10.02, 9.87, 10.05, 0.03, 2],
    [1520.3, 1733.5, 1500, 1800, 50, 0],
  ])('from %s to %s: %s to %s by %s', (low, high, min, max, interval, decimals) => {
    const scale = priceScale(low, high)
    expect(scale).toMatchObject({ min, max, interval, decimals })
    expect(scale.ticks[0]).toBe(min)
    expect(scale.ticks.at(-1)).toBe(max)
    // Whole steps, written as the labels show them.
    scale.ticks.forEach((tick, k) => expect(tick).toBe(Number((min + k * interval).toFixed(decimals))))
  })

  it('keeps the highest price below the top tick, with room above it', () => {
    const scale = priceScale(20.5, 21.9)
    expect(scale.max).toBeGreaterThanOrEqual(21.9 + 0.1 * (21.9 - 20.5))
    expect(scale.min).toBeLessThanOrEqual(20.5)
  })

  it.each([
    ['a flat window', 8, 8],
    ['no prices', Infinity, -Infinity],
    ['a broken price', NaN, 3],
  ])('still spans a range for %s', (_, low, high) => {
    const scale = priceScale(low, high)
    expect(scale.max).toBeGreaterThan(scale.min)
    expect(scale.ticks.length).toBeGreaterThan(1)
  })

  it('tells a changed scale from the same one', () => {
    expect(sameScale(priceScale(10, 12), priceScale(10.2, 12.1))).toBe(true)
    expect(sameScale(priceScale(10, 12), priceScale(10, 13))).toBe(false)
  })
})

describe('positions in the pane', () => {
  it('puts the top tick at the top and the bottom tick at the bottom', () => {
    const scale = priceScale(10, 12)
    expect(priceToY(scale.max, scale, BOX)).toBe(BOX.top)
    expect(priceToY(scale.min, scale, BOX)).toBe(BOX.top + BOX.height)
    expect(priceToY(11, scale, BOX)).toBeGreaterThan(priceToY(12, scale, BOX))
  })

  it('gives bars whole-pixel bands, the newest against the right edge', () => {
    const window = lastBars(1000, 32)
    const band = bandWidth(BOX, window)
    expect(band).toBe(29)
    expect(indexToX(999, window, BOX)).toBe(BOX.left + BOX.width - band / 2)
    expect(indexToX(969, window, BOX) - indexToX(968, window, BOX)).toBe(band)
    // One step on, every bar stands one band further left.
    expect(indexToX(990, lastBars(1001, 32), BOX)).toBe(indexToX(990, window, BOX) - band)
  })

  it('labels dates far enough apart, on the same bars as the window moves', () => {
    const window = lastBars(1000, 32)
    const labelled = dateLabelIndexes(window, 29, 90)
    expect(labelled).toEqual([968, 972, 976, 980, 984, 988, 992, 996])
    expect(dateLabelIndexes(lastBars(1001, 32), 29, 90)).toEqual([972, 976, 980, 984, 988, 992, 996, 1000])
    expect(dateLabelIndexes(lastBars(0, 32), 29, 90)).toEqual([])
    expect(dateLabel('20240105')).toBe('2024-01-05')
  })
})

describe('the bars and lines of the pane', () => {
  const bar = (close: number, low = close - 1, high = close + 1): Bar => ['20240102', close, close, low, high, 100]

  it('spans the bars of the window and the MA lines drawn over them', () => {
    const data = createCandleData([3])
    for (const close of [30, 30, 30, 10, 11]) data.push(bar(close))
    // The MA3 line starts at bar 3 and stays above the last two bars' highs.
    expect(data.lines[0].values).toEqual([NaN, NaN, NaN, 23.33, 17])
    expect(data.extent(lastBars(5, 2))).toEqual({ low: 9, high: 23.33 })
    expect(data.extent(lastBars(5, 1))).toEqual({ low: 10, high: 17 })
    expect(data.extent(lastBars(3, 3))).toEqual({ low: 29, high: 31 })
  })
})
