import { describe, expect, it } from 'vitest'
import { splitTrainingWindow } from '../../chart/training-window'
import { dayBar } from './fixtures'

// Trading days 2, 3, 4, 5 and 8, 9, 10 January 2024.
const bars = ['20240102', '20240103', '20240104', '20240105', '20240108', '20240109', '20240110'].map((d) => dayBar(d))

describe('training window', () => {
  it.each([
    ['start and end are trading days', '20240103', '20240109', 1, 5],
    ['a start on a holiday starts at the next trading day', '20240106', '20240110', 4, 6],
    ['an end on a holiday ends at the previous trading day', '20240102', '20240107', 0, 3],
    ['every bar before the start: bar 0 starts', '20250101', '20250201', 0, 6],
    ['an end before the start bar runs to the last bar', '20240108', '20240103', 4, 6],
    ['an end before every bar runs to the last bar', '20240102', '20231231', 0, 6],
  ])('%s', (_, start, end, startIndex, endIndex) => {
    const window = splitTrainingWindow(bars, start, end)
    expect([window.startIndex, window.endIndex]).toEqual([startIndex, endIndex])
    expect(window.chartData).toEqual(bars.slice(0, startIndex + 1))
    expect(window.trainingData).toEqual(bars.slice(startIndex + 1, endIndex + 1))
    expect(window.TtrainingData[0]).toBe(bars[startIndex])
    expect(window.TtrainingData).toHaveLength(endIndex - startIndex + 1)
  })

  it('counts the days left and, with the page step counter, the days of the run', () => {
    const window = splitTrainingWindow(bars, '20240103', '20240109', 2)
    expect([window.remainingDays, window.totalTrainingDays]).toEqual([4, 6])
  })
})
