// Splitting a fetched series into the history shown at the start and the bars revealed one per step.
// Dates compare as text: fixed-width digits sort as dates.
import type { Bar } from './bar'
import { DATE } from './bar'

// The start date's bar; failing that, the first trading day after it; failing that, bar 0.
export function findStartIndex(bars: readonly Bar[], startDate: string): number {
  const exact = bars.findIndex((bar) => bar[DATE] === startDate)
  if (exact !== -1) return exact
  const after = bars.findIndex((bar) => bar[DATE] >= startDate)
  return after === -1 ? 0 : after
}

// The end date's bar; failing that, the last trading day before it. With neither, or one before the
// start bar, the run goes on to the last bar.
export function findEndIndex(bars: readonly Bar[], endDate: string, startIndex: number): number {
  let index = bars.findIndex((bar) => bar[DATE] === endDate)
  for (let i = bars.length - 1; index === -1 && i >= 0; i--) if (bars[i][DATE] <= endDate) index = i
  return index === -1 || index < startIndex ? bars.length - 1 : index
}

export interface TrainingWindow {
  selectedData: Bar[]
  startIndex: number
  endIndex: number
  // Bars 0 to the start bar: the history drawn when the page opens.
  chartData: Bar[]
  // The bars still to be revealed.
  trainingData: Bar[]
  // The start bar followed by the bars to be revealed; its first bar anchors the start mark.
  TtrainingData: Bar[]
  remainingDays: number
  totalTrainingDays: number
}

export function splitTrainingWindow(bars: Bar[], startDate: string, endDate: string, currentIndex = 0): TrainingWindow {
  const startIndex = findStartIndex(bars, startDate)
  const endIndex = findEndIndex(bars, endDate, startIndex)
  const trainingData = bars.slice(startIndex + 1, endIndex + 1)
  return {
    selectedData: bars,
    startIndex,
    endIndex,
    chartData: bars.slice(0, startIndex + 1),
    trainingData,
    TtrainingData: bars.slice(startIndex, endIndex + 1),
    remainingDays: trainingData.length,
    totalTrainingDays: trainingData.length + currentIndex,
  }
}
