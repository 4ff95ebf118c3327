// A plain line chart of one figure per run (the analysis page): dates along the bottom, smoothed
// line with a fading area under it, axis tooltip and a centred title.
import type { EChartsOption } from 'echarts'
import { FALL } from './colors'

const LINE = '#007aff'

export interface LineChartInput {
  title: string
  dates: readonly string[]
  values: readonly number[]
  /** Drawdowns are drawn in the falling colour. */
  falling?: boolean
}

// "#rrggbb" at the given opacity.
function withAlpha(hex: string, alpha: number): string {
  const n = Number.parseInt(hex.slice(1), 16)
  return `rgba(${(n >> 16) & 255},${(n >> 8) & 255},${n & 255},${alpha})`
}

export function lineChartOption({ title, dates, values, falling = false }: LineChartInput): EChartsOption {
  const color = falling ? FALL : LINE
  return {
    animation: false,
    title: { text: title, left: 'center', textStyle: { fontSize: 14 } },
    tooltip: { trigger: 'axis' },
    grid: { left: 48, right: 20, top: 48, bottom: 70 },
    xAxis: { type: 'category', data: [...dates], axisLabel: { fontSize: 10, rotate: 45 } },
    yAxis: { type: 'value', axisLabel: { fontSize: 10 } },
    series: [
      {
        name: title,
        type: 'line',
        smooth: true,
        data: [...values],
        itemStyle: { color },
        lineStyle: { color },
        areaStyle: {
          color: {
            type: 'linear',
            x: 0,
            y: 0,
            x2: 0,
            y2: 1,
            colorStops: [
              { offset: 0, color: withAlpha(color, 0.3) },
              { offset: 1, color: 'rgba(255,255,255,0)' },
            ],
          },
        },
      },
    ],
  }
}
