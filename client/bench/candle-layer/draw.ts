// Drawing the candle pane into a 2D canvas context, in CSS pixels (the caller scales for the device
// pixel ratio). Colours, widths and fonts are the chart's own.
import { CLOSE, DATE, HIGH, LOW, OPEN } from '../../chart/bar'
import { AXIS_LINE, FALL, FALL_FILL, PANE_BORDER, RISE, RISE_FILL, SPLIT_LINE, TEXT } from '../../chart/option/colors'
import { LABEL_MARGIN, PRICE_LABEL_FONT } from '../../chart/option/price-label-room'
import type { CandleData } from './candle-data'
import type { BarWindow, Box, PriceScale } from './layout'
import { bandWidth, dateLabel, dateLabelIndexes, indexToX, priceToY } from './layout'

const DATE_GAP = 90
const CANDLE_BORDER = 1.2
const MA_WIDTH = 1.4

export interface PaneView {
  data: CandleData
  window: BarWindow
  scale: PriceScale
  box: Box
}

// Dashed split lines at the ticks inside the pane, and the pane's border.
export function drawGrid(ctx: CanvasRenderingContext2D, { scale, box }: PaneView): void {
  ctx.save()
  ctx.strokeStyle = SPLIT_LINE
  ctx.lineWidth = 0.5
  ctx.setLineDash([4, 4])
  ctx.beginPath()
  for (const tick of scale.ticks) {
    const y = Math.round(priceToY(tick, scale, box)) + 0.5
    ctx.moveTo(box.left, y)
    ctx.lineTo(box.left + box.width, y)
  }
  ctx.stroke()
  ctx.setLineDash([])
  ctx.strokeStyle = PANE_BORDER
  ctx.strokeRect(box.left + 0.5, box.top + 0.5, box.width - 1, box.height - 1)
  ctx.restore()
}

// Bars `from` .. `to` - 1 (inside the window): wicks and bodies, one path per colour.
export function drawCandles(ctx: CanvasRenderingContext2D, view: PaneView, from: number, to: number): void {
  const { data, window, scale, box } = view
  const body = Math.max(1, Math.round(bandWidth(box, window) * 0.5))
  ctx.save()
  ctx.globalAlpha = 0.9
  ctx.lineWidth = CANDLE_BORDER
  for (const rising of [true, false]) {
    ctx.beginPath()
    for (let i = from; i < to; i++) {
      const bar = data.bars[i]
      if (bar[CLOSE] >= bar[OPEN] !== rising) continue
      const x = Math.round(indexToX(i, window, box)) + 0.5
      const top = Math.round(priceToY(Math.max(bar[OPEN], bar[CLOSE]), scale, box))
      const bottom = Math.max(top + 1, Math.round(priceToY(Math.min(bar[OPEN], bar[CLOSE]), scale, box)))
      ctx.moveTo(x, Math.round(priceToY(bar[HIGH], scale, box)))
      ctx.lineTo(x, top)
      ctx.moveTo(x, bottom)
      ctx.lineTo(x, Math.round(priceToY(bar[LOW], scale, box)))
      ctx.rect(x - body / 2, top + 0.5, body, bottom - top - 1)
    }
    ctx.fillStyle = rising ? RISE_FILL : FALL_FILL
    ctx.fill()
    ctx.strokeStyle = rising ? RISE : FALL
    ctx.stroke()
  }
  ctx.restore()
}

// The MA lines through bars `from` .. `to` - 1, smoothed through the midpoints between bars; a line
// starts where it has its first value.
export function drawLines(ctx: CanvasRenderingContext2D, view: PaneView, from: number, to: number): void {
  const { data, window, scale, box } = view
  ctx.save()
  ctx.lineWidth = MA_WIDTH
  ctx.lineJoin = 'round'
  for (const { color, values } of data.lines) {
    ctx.beginPath()
    let started = false
    let px = 0
    let py = 0
    for (let i = from; i < to; i++) {
      if (Number.isNaN(values[i])) continue
      const x = indexToX(i, window, box)
      const y = priceToY(values[i], scale, box)
      if (!started) ctx.moveTo(x, y)
      else ctx.quadraticCurveTo(px, py, (px + x) / 2, (py + y) / 2)
      started = true
      px = x
      py = y
    }
    if (started) ctx.lineTo(px, py)
    ctx.strokeStyle = color
    ctx.stroke()
  }
  ctx.restore()
}

// Price labels right of the pane, with its axis line.
export function drawPriceAxis(ctx: CanvasRenderingContext2D, { scale, box }: PaneView): void {
  const right = box.left + box.width
  ctx.save()
  ctx.strokeStyle = AXIS_LINE
  ctx.lineWidth = 0.5
  ctx.beginPath()
  ctx.moveTo(right + 0.5, box.top)
  ctx.lineTo(right + 0.5, box.top + box.height)
  ctx.stroke()
  ctx.fillStyle = TEXT
  ctx.font = PRICE_LABEL_FONT
  ctx.textBaseline = 'middle'
  for (const tick of scale.ticks) ctx.fillText(tick.toFixed(scale.decimals), right + LABEL_MARGIN, priceToY(tick, scale, box))
  ctx.restore()
}

// Dates under the pane, centred on their bars.
export function drawDateAxis(ctx: CanvasRenderingContext2D, { data, window, box }: PaneView): void {
  ctx.save()
  ctx.fillStyle = TEXT
  ctx.font = PRICE_LABEL_FONT
  ctx.textAlign = 'center'
  ctx.textBaseline = 'top'
  for (const i of dateLabelIndexes(window, bandWidth(box, window), DATE_GAP)) {
    ctx.fillText(dateLabel(data.bars[i][DATE]), indexToX(i, window, box), box.top + box.height + 2)
  }
  ctx.restore()
}
