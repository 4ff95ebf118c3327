// The chart of a camp exercise: candles with MA5/10/20 over a volume pane, the marked pattern and the
// trading segment's buy and sell arrows. Redrawn whole after every change.
import type { CampBar } from '../../common/camp/camp-bars'
import type { CampTradeMark } from '../../common/camp/camp-account'
import { patternInfo } from '../../common/camp/patterns'
import { FALL, RISE } from './colors'

const CANDLE_UP = '#f44336'
const CANDLE_DOWN = '#4CAF50'
const MA_LINES = [
  { name: 'MA5', n: 5, color: '#FF6B6B' },
  { name: 'MA10', n: 10, color: '#4ECDC4' },
  { name: 'MA20', n: 20, color: '#95E1D3' },
] as const
const PATTERN_BLUE = '#4285F4'

/** Simple average of the close over n bars, 2 decimals; none for the first n − 1 bars. */
export function campAverage(bars: readonly CampBar[], n: number): (number | null)[] {
  let sum = 0
  return bars.map((bar, i) => {
    sum += bar.close
    if (i >= n) sum -= bars[i - n].close
    return i < n - 1 ? null : Number((sum / n).toFixed(2))
  })
}

/** Indices of the bars a pattern marks from its first bar: 3 for the stars, 2 for engulfing and dark cloud, else 1. */
export function markedBars(pattern: string, patternIndex: number): number[] {
  const count = patternInfo(pattern)?.bars ?? 1
  return Array.from({ length: count }, (_, k) => patternIndex + k)
}

interface PatternMarks {
  markArea?: object
  markPoint?: object
}

/** A shaded band over two or three marked bars, a circle under one; nothing when a bar lies outside. */
export function patternMarks(bars: readonly CampBar[], pattern: string, patternIndex: number | null): PatternMarks {
  if (!pattern || patternIndex === null || !Number.isInteger(patternIndex)) return {}
  const marked = markedBars(pattern, patternIndex)
  if (marked[0] < 0 || marked[marked.length - 1] >= bars.length) return {}
  const picked = marked.map((i) => bars[i])
  if (picked.length === 1) {
    const bar = picked[0]
    return {
      markPoint: {
        symbol: 'circle',
        symbolSize: 15,
        symbolOffset: [0, 15],
        coord: [bar.date, bar.low],
        itemStyle: { color: PATTERN_BLUE, borderColor: '#fff', borderWidth: 2, shadowBlur: 6, shadowColor: 'rgba(0, 0, 0, 0.3)' },
        label: { show: false },
      },
    }
  }
  const low = Math.min(...picked.map((b) => b.low))
  const high = Math.max(...picked.map((b) => b.high))
  const pad = (high - low) * 0.1
  return {
    markArea: {
      silent: true,
      itemStyle: { color: 'rgba(66, 133, 244, 0.2)', borderColor: PATTERN_BLUE, borderWidth: 1, borderType: 'dashed' },
      data: [[{ coord: [picked[0].date, low - pad] }, { coord: [picked[picked.length - 1].date, high + pad] }]],
    },
  }
}

function tradeMark(bars: readonly CampBar[], mark: CampTradeMark): object | null {
  const bar = bars[mark.index]
  if (!bar) return null
  const buy = mark.side === 'buy'
  return {
    name: mark.label,
    coord: [bar.date, buy ? bar.low : bar.high],
    symbol: 'arrow',
    symbolSize: 15,
    symbolRotate: buy ? 0 : 180,
    symbolOffset: [0, buy ? 10 : -10],
    itemStyle: { color: buy ? RISE : FALL },
    label: { show: true, position: buy ? 'bottom' : 'top', formatter: mark.label, color: buy ? RISE : FALL, fontSize: 10 },
  }
}

export interface CampChartInput {
  bars: readonly CampBar[]
  pattern: string
  patternIndex: number | null
  trades?: readonly CampTradeMark[]
}

export function campExerciseOption({ bars, pattern, patternIndex, trades = [] }: CampChartInput): Record<string, unknown> {
  const prices = bars.flatMap((b) => [b.open, b.high, b.low, b.close])
  const lowest = prices.length ? Math.min(...prices) : 0
  const highest = prices.length ? Math.max(...prices) : 1
  const span = highest - lowest
  const maxVolume = bars.reduce((m, b) => Math.max(m, b.volume), 0)
  const dates = bars.map((b) => b.date)
  const candleColor = (b: CampBar): string => (b.close > b.open ? CANDLE_UP : CANDLE_DOWN)
  const marks = patternMarks(bars, pattern, patternIndex)
  const points = [
    ...(marks.markPoint ? [marks.markPoint] : []),
    ...trades.map((t) => tradeMark(bars, t)).filter((m): m is object => m !== null),
  ]
  const hiddenAxis = { show: true, axisLabel: { show: false }, axisTick: { show: false } }
  return {
    animation: false,
    backgroundColor: '#f8f9fa',
    tooltip: { trigger: 'axis', axisPointer: { type: 'cross' } },
    grid: [
      { left: 10, right: 20, top: 6, height: '70%' },
      { left: 10, right: 20, top: '70%', height: '15%' },
    ],
    xAxis: [
      { type: 'category', data: dates, gridIndex: 0, ...hiddenAxis },
      { type: 'category', data: dates, gridIndex: 1, ...hiddenAxis },
    ],
    yAxis: [
      {
        gridIndex: 0,
        min: Number((lowest - span * 0.05).toFixed(4)),
        max: Number((highest + span * 0.05).toFixed(4)),
        splitLine: { lineStyle: { type: 'dashed', color: '#e0e0e0' } },
        axisLabel: { inside: true, showMinLabel: false, showMaxLabel: false },
      },
      { gridIndex: 1, min: 0, max: maxVolume * 1.2, axisLabel: { show: false }, splitLine: { show: false } },
    ],
    dataZoom: [
      { type: 'inside', xAxisIndex: [0, 1], start: 0, end: 100 },
      { type: 'slider', xAxisIndex: [0, 1], top: '92%', start: 0, end: 100 },
    ],
    series: [
      {
        name: 'K线',
        type: 'candlestick',
        data: bars.map((b) => {
          const color = candleColor(b)
          return { value: [b.open, b.close, b.low, b.high], itemStyle: { color, color0: color, borderColor: color, borderColor0: color } }
        }),
        ...(marks.markArea ? { markArea: marks.markArea } : {}),
        ...(points.length ? { markPoint: { data: points } } : {}),
      },
      ...MA_LINES.map((line) => ({
        name: line.name,
        type: 'line',
        data: campAverage(bars, line.n),
        smooth: true,
        showSymbol: false,
        lineStyle: { width: 1, color: line.color },
        itemStyle: { color: line.color },
      })),
      {
        name: '成交量',
        type: 'bar',
        xAxisIndex: 1,
        yAxisIndex: 1,
        barWidth: '60%',
        data: bars.map((b) => ({ value: b.volume, itemStyle: { color: candleColor(b), opacity: 0.5 } })),
      },
    ],
  }
}
