import { describe, expect, it } from 'vitest'
import type { ChartHandle } from '../../chart/chart-handle'
import { rpxToPx } from '../../chart/rpx'
import { calculateNewStart, justZoom, keptWindowStart, restoredSpan, zoomInSpan, zoomOutSpan } from '../../chart/zoom'

const series = (n: number): number[] => Array.from({ length: n }, (_, i) => i)

describe('zoom window', () => {
  it.each([
    [100, 25, 75],
    [100, 120, 0],
    [100, 100, 0],
    [8, 2, 75],
    [0, 10, 0],
  ])('calculateNewStart over %i bars showing %i starts at %d', (length, n, start) => {
    expect(calculateNewStart(series(length), n)).toBe(start)
  })

  it('"恢复" shows the last 32 bars, or all of a shorter series', () => {
    expect(restoredSpan(20)).toEqual({ start: 0, end: 100 })
    expect(restoredSpan(64)).toEqual({ start: 50, end: 100 })
  })

  it('"缩小" stops at the first bar', () => {
    expect(zoomOutSpan({ start: 3, end: 90 })).toEqual({ start: 0, end: 90 })
    expect(zoomOutSpan({ start: 40, end: 90 })).toEqual({ start: 35, end: 90 })
  })

  it('"放大" pressed repeatedly stops when the window is five points wide', () => {
    let span = { start: 75, end: 100 }
    const starts: number[] = []
    for (let i = 0; i < 7; i++) starts.push((span = zoomInSpan(span)).start)
    expect(starts).toEqual([80, 85, 90, 95, 95, 95, 95])
  })

  it('keeps a 25-bar window 25 bars wide with the newest bar in view while bars are added', () => {
    let count = 60
    let span = { start: calculateNewStart(series(count), 25), end: 100 }
    for (; count < 400; count++) {
      const start = keptWindowStart(span, count + 1)
      expect(Math.round(((100 - start) / 100) * (count + 1))).toBe(25)
      span = { start, end: 100 }
    }
  })

  it('justZoom moves the start of every inside window and merges the description back', () => {
    const applied: Array<[object, boolean | undefined]> = []
    const chart: ChartHandle = {
      getOption: () => ({ dataZoom: [{ type: 'inside', start: 10, end: 90 }, { type: 'slider', start: 0, end: 100 }, { type: 'inside', start: 0, end: 50 }] }),
      setOption: (option, notMerge) => applied.push([option, notMerge]),
    }
    justZoom(chart, 40)
    expect(applied).toEqual([[{ dataZoom: [{ type: 'inside', start: 40, end: 90 }, { type: 'slider', start: 0, end: 100 }, { type: 'inside', start: 40, end: 50 }] }, undefined]])
  })
})

describe('rpxToPx', () => {
  it.each([
    ['portrait on a wide window keeps the value', '竖屏', 1920, 1080, 23, 23],
    ['portrait below 428 wide is 12', '竖屏', 400, 900, 23, 12],
    ['landscape below 428 high is 12', '横屏', 1000, 400, 23, 12],
    ['landscape on a small-but-tall window scales', '横屏', 400, 900, 30, 16],
    ['portrait scales below the 750 design width', '竖屏', 600, 900, 30, 24],
    ['an unknown mode only scales', '', 300, 300, 30, 12],
  ])('%s', (_, mode, width, height, value, px) => {
    expect(rpxToPx({ mode }, value, { width, height })).toBeCloseTo(px, 10)
  })
})
