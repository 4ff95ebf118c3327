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
  series?: Array<{ type?: string; data?: unknown[]; markPoint?: { data?: unknown[] } }>
}

export function readOption(chart: ChartHandle): CurrentOption {
  return (chart.getOption() ?? {}) as CurrentOption
}

// ECharts' model of the chart: the same object until a full drawing replaces it; undefined for a
// chart that has none (or a stand-in without one).
export function chartModel(chart: ChartHandle): object | undefined {
  const getModel = (chart as { getModel?: () => object | undefined }).getModel
  return typeof getModel === 'function' ? (getModel.call(chart) ?? undefined) : undefined
}
