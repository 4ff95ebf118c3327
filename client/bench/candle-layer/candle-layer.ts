// The candle pane on a canvas of its own, drawn after every step in one of two ways:
// - `redrawLayer`: everything anew;
// - `cachedLayer`: candles and lines kept in an off-screen bitmap; when the window only moved on by
//   one bar under the same price scale, the bitmap is shifted left by one band and only the last bars
//   are drawn again, otherwise it is drawn anew. Grid and labels are drawn on top either way.
import type { CandleData } from './candle-data'
import { drawCandles, drawDateAxis, drawGrid, drawLines, drawPriceAxis } from './draw'
import type { PaneView } from './draw'
import type { BarWindow, Box } from './layout'
import { bandWidth, indexToX, lastBars, priceScale, sameScale } from './layout'

export interface CandleLayer {
  draw(data: CandleData, visible: number): void
  // Steps drawn by shifting the cached bitmap (always 0 for the full redraw).
  readonly shifted: number
}

function context(canvas: HTMLCanvasElement, width: number, height: number, dpr: number): CanvasRenderingContext2D {
  canvas.width = Math.round(width * dpr)
  canvas.height = Math.round(height * dpr)
  return canvas.getContext('2d') as CanvasRenderingContext2D
}

function viewOf(data: CandleData, visible: number, box: Box): PaneView {
  const window = lastBars(data.bars.length, visible)
  const { low, high } = data.extent(window)
  return { data, window, scale: priceScale(low, high), box }
}

export function redrawLayer(canvas: HTMLCanvasElement, box: Box, dpr = window.devicePixelRatio || 1): CandleLayer {
  const ctx = context(canvas, canvas.clientWidth, canvas.clientHeight, dpr)
  return {
    shifted: 0,
    draw(data, visible) {
      const view = viewOf(data, visible, box)
      const end = view.window.first + view.window.count
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0)
      ctx.clearRect(0, 0, canvas.clientWidth, canvas.clientHeight)
      drawGrid(ctx, view)
      drawCandles(ctx, view, view.window.first, end)
      drawLines(ctx, view, view.window.first, end)
      drawPriceAxis(ctx, view)
      drawDateAxis(ctx, view)
    },
  }
}

// Bars whose drawing changes when one more bar comes: the new one and, through the smoothed lines,
// the two before it.
const REDRAWN = 3

export function cachedLayer(canvas: HTMLCanvasElement, box: Box, dpr = window.devicePixelRatio || 1): CandleLayer {
  const ctx = context(canvas, canvas.clientWidth, canvas.clientHeight, dpr)
  // Two bitmaps of the pane, the one drawn into and the one shifted from.
  let plot = document.createElement('canvas')
  let spare = document.createElement('canvas')
  let plotCtx = context(plot, box.width, box.height, dpr)
  let spareCtx = context(spare, box.width, box.height, dpr)
  let last: PaneView | null = null
  let shifted = 0

  function drawPlot(view: PaneView, from: number): void {
    const end = view.window.first + view.window.count
    plotCtx.setTransform(dpr, 0, 0, dpr, -box.left * dpr, -box.top * dpr)
    plotCtx.save()
    const x0 = from === view.window.first ? box.left : indexToX(from, view.window, box) - bandWidth(box, view.window) / 2
    plotCtx.beginPath()
    plotCtx.rect(x0, box.top, box.left + box.width - x0, box.height)
    plotCtx.clip()
    plotCtx.clearRect(x0, box.top, box.left + box.width - x0, box.height)
    drawCandles(plotCtx, view, from, end)
    drawLines(plotCtx, view, Math.max(view.window.first, from - 2), end)
    plotCtx.restore()
  }

  // Moves the bitmap one band left; the bar pushed out lands in the pixels left over, which stay empty.
  function shiftPlot(window: BarWindow): void {
    const band = bandWidth(box, window)
    spareCtx.setTransform(1, 0, 0, 1, 0, 0)
    spareCtx.clearRect(0, 0, spare.width, spare.height)
    spareCtx.drawImage(plot, -band * dpr, 0)
    spareCtx.clearRect(0, 0, Math.ceil((box.width - band * window.count) * dpr), spare.height)
    ;[plot, spare] = [spare, plot]
    ;[plotCtx, spareCtx] = [spareCtx, plotCtx]
  }

  return {
    get shifted() {
      return shifted
    },
    draw(data, visible) {
      const view = viewOf(data, visible, box)
      const { window } = view
      const movedByOne = last !== null && sameScale(last.scale, view.scale) && last.window.count === window.count && last.window.first + 1 === window.first
      if (movedByOne) {
        shiftPlot(window)
        drawPlot(view, Math.max(window.first, window.first + window.count - REDRAWN))
        shifted++
      } else {
        drawPlot(view, window.first)
      }
      last = view
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0)
      ctx.clearRect(0, 0, canvas.clientWidth, canvas.clientHeight)
      drawGrid(ctx, view)
      ctx.drawImage(plot, box.left, box.top, box.width, box.height)
      drawPriceAxis(ctx, view)
      drawDateAxis(ctx, view)
    },
  }
}
