// Stepped volume bars carry a rising flag as their third value; this visual gives each shown bar its
// fill and border from it. ECharts' own per-item styles would need one object per bar, re-read on
// every update.
import { PRIORITY } from 'echarts/core'
import { STEP_FALL_BORDER, STEP_FALL_FILL, STEP_RISE_BORDER, STEP_RISE_FILL } from './colors'
import { RISING_DIMENSION } from './series-options'

interface StyledData {
  getDimensionIndex(name: string): number
  get(dimension: string, index: number): unknown
  getVisual(key: 'style'): Record<string, unknown>
  setItemVisual(index: number, key: 'style', value: Record<string, unknown>): void
}

interface SeriesModelLike {
  getData(): StyledData
}

interface Registers {
  registerVisual(priority: number, task: object): void
}

// Installed with ECharts' use(); runs after the series and item styles are set.
export function steppedVolumeColours(registers: Registers): void {
  registers.registerVisual(PRIORITY.VISUAL.CHART_ITEM, {
    seriesType: 'bar',
    reset(seriesModel: unknown) {
      const data = (seriesModel as SeriesModelLike).getData()
      if (data.getDimensionIndex(RISING_DIMENSION) < 0) return undefined
      const style = data.getVisual('style')
      return {
        dataEach(shown: StyledData, index: number) {
          const rising = shown.get(RISING_DIMENSION, index) === 1
          shown.setItemVisual(index, 'style', {
            ...style,
            fill: rising ? STEP_RISE_FILL : STEP_FALL_FILL,
            stroke: rising ? STEP_RISE_BORDER : STEP_FALL_BORDER,
          })
        },
      }
    },
  })
}
