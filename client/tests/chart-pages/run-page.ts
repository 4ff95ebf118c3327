// A training page over given bars, without a chart, and a context that records what the page shows.
import { vi } from 'vitest'
import type { Bar } from '../../chart/bar'
import { splitTrainingWindow } from '../../chart/training-window'
import type { FlowContext } from '../../pages/chart/run-flow'
import { createTrainingPage, type TrainingPage } from '../../pages/chart/training-page'

export function runPage(bars: Bar[], startDate: string, endDate: string, capital = 100000): TrainingPage {
  const page = createTrainingPage('portrait', capital)
  Object.assign(page, { stockCode: '000001.SZ', stockName: '平安银行', startDate, endDate, newstartDate: '20230101' })
  Object.assign(page, splitTrainingWindow(bars, startDate, endDate))
  return page
}

export interface RecordingContext extends FlowContext {
  toasts: string[]
}

export function recordingContext(page: TrainingPage): RecordingContext {
  const toasts: string[] = []
  return {
    page,
    toasts,
    toast: (text) => toasts.push(text),
    redraw: vi.fn(),
    updateChartData: vi.fn(),
    revalue: vi.fn(),
  }
}

// Bars dated 2024-01-02 onwards with the given closes (open = close, low and high 1% around it).
export function closesToBars(closes: readonly number[]): Bar[] {
  return closes.map((close, i) => {
    const day = new Date(2024, 0, 2 + i)
    const date = `${day.getFullYear()}${String(day.getMonth() + 1).padStart(2, '0')}${String(day.getDate()).padStart(2, '0')}`
    return [date, close, close, close * 0.99, close * 1.01, 1000]
  })
}
