// Design units (a 750-unit-wide layout) → pixels.
import type { TrainingSettings } from './settings'

export interface ScreenSize {
  width: number
  height: number
}

// Read when asked, so the module loads where there is no window (tests, workers).
export function windowSize(): ScreenSize {
  const w = globalThis.window
  return w === undefined ? { width: 750, height: 1334 } : { width: w.innerWidth, height: w.innerHeight }
}

// Small windows get a fixed 12 px so labels stay legible.
export function rpxToPx(settings: Pick<TrainingSettings, 'mode'>, value: number, screen: ScreenSize = windowSize()): number {
  const width = Math.min(screen.width, 750)
  const cramped = (settings.mode === '横屏' && screen.height < 428) || (settings.mode === '竖屏' && width < 428)
  return cramped ? 12 : (value * width) / 750
}
