// The one place that loads ECharts: only the chart types and components the descriptions use, so
// the bundle carries nothing else. Instances are kept out of Vue's reactivity (every call on a
// reactive proxy is many times slower).
import { markRaw } from 'vue'
import { BarChart, CandlestickChart, LineChart } from 'echarts/charts'
import {
  AxisPointerComponent,
  DataZoomInsideComponent,
  DataZoomSliderComponent,
  GridComponent,
  MarkAreaComponent,
  MarkPointComponent,
  TitleComponent,
  TooltipComponent,
} from 'echarts/components'
import { init, use } from 'echarts/core'
import type { EChartsType } from 'echarts/core'
import { CanvasRenderer } from 'echarts/renderers'
import { steppedVolumeColours } from './option/volume-visual'

use([
  CandlestickChart,
  LineChart,
  BarChart,
  GridComponent,
  AxisPointerComponent,
  TooltipComponent,
  DataZoomInsideComponent,
  DataZoomSliderComponent,
  MarkAreaComponent,
  MarkPointComponent,
  TitleComponent,
  CanvasRenderer,
  steppedVolumeColours,
])

export type ChartInstance = EChartsType

export function createChart(element: HTMLElement): ChartInstance {
  return markRaw(init(element, null, { renderer: 'canvas' }))
}
