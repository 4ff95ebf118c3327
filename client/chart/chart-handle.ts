// What the chart code asks of a chart instance: read the description back, apply one (merge or replace).
export interface ChartHandle {
  getOption(): unknown
  setOption(option: object, notMerge?: boolean): void
}

export interface ZoomWindow {
  type?: string
  start?: number
  end?: number
  [key: string]: unknown
}

export interface CurrentOption {
  dataZoom?: ZoomWindow[]
  xAxis?: Array<{ data?: unknown[] }>
  series?: Array<{ type?: string; data?: unknown[]; markPoint?: { data?: unknown[] } }>
}

export function readOption(chart: ChartHandle): CurrentOption {
  return (chart.getOption() ?? {}) as CurrentOption
}
