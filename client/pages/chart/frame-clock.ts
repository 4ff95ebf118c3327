// The clock auto-play runs on: ticks on animation frames, so a bar is revealed at the start of a
// frame and painted in it, rather than by a timer that lands anywhere in a frame, fires again at
// once when it ran late, and loses a whole tick when it comes while a step is still being painted.
import type { PlayerClock } from './auto-player'

// Frame timestamps wobble around the display's beat: a frame this close before the due time is
// taken as on time, or 100 ms at 60 Hz would often wait a seventh frame.
const EARLY_MS = 4

// When the tick after one taken at `now` (due at `due`) falls due: on the beat, unless this one came
// half a period late or more; then the beat restarts from it, so two bars never come in a rush.
export function nextDue(due: number, now: number, ms: number): number {
  return now - due < ms / 2 ? due + ms : now + ms
}

export interface Frames {
  request(callback: (time: number) => void): number
  cancel(id: number): void
}

const animationFrames: Frames = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (id) => cancelAnimationFrame(id),
}

export function frameClock(frames: Frames = animationFrames): PlayerClock {
  return {
    every(ms, tick) {
      let due: number | null = null
      let stopped = false
      let pending = 0
      const onFrame = (now: number) => {
        if (due === null) due = now + ms
        else if (now >= due - EARLY_MS && tick()) due = nextDue(due, now, ms)
        // A refused tick stays due and is offered again on the next frame. The next frame is asked
        // for after the tick, so that a step's own frame callback (its paint) runs before it.
        if (!stopped) pending = frames.request(onFrame)
      }
      pending = frames.request(onFrame)
      return () => {
        stopped = true
        frames.cancel(pending)
      }
    },
  }
}
