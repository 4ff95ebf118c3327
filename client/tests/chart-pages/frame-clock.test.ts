// Auto-play's frame clock: ticks on the display's frames at the chosen period, a refused tick taken
// on the next frame, a late one either keeping the beat or restarting it, and a clean stop.
import { describe, expect, it, vi } from 'vitest'
import { createAutoPlayer } from '../../pages/chart/auto-player'
import { frameClock, nextDue, type Frames } from '../../pages/chart/frame-clock'

const HZ60 = 1000 / 60

// Frames the test runs by hand, at the timestamps it gives.
function manualFrames() {
  let callbacks = new Map<number, (time: number) => void>()
  let nextId = 1
  const frames: Frames & { run(...times: number[]): void; runSettling(time: number): Promise<void>; pending(): number } = {
    request(callback) {
      callbacks.set(nextId, callback)
      return nextId++
    },
    cancel: (id) => void callbacks.delete(id),
    run(...times) {
      for (const time of times) {
        const due = callbacks
        callbacks = new Map()
        for (const callback of due.values()) callback(time)
      }
    },
    // As a browser does: promise jobs run after each frame callback, before the next one.
    async runSettling(time) {
      const due = callbacks
      callbacks = new Map()
      for (const callback of due.values()) {
        callback(time)
        await new Promise((r) => setTimeout(r))
      }
    },
    pending: () => callbacks.size,
  }
  return frames
}

const beat = (count: number, from = 0, interval = HZ60) => Array.from({ length: count }, (_, i) => from + i * interval)
const rounded = (times: number[]) => times.map((t) => Math.round(t))

// The clock at `ms` over `frames`; ticks answer from `answers` (true once they run out).
function ticking(ms: number, answers: boolean[] = []) {
  const frames = manualFrames()
  const ticks: number[] = []
  let now = 0
  const stop = frameClock(frames).every(ms, () => {
    const taken = answers.shift() ?? true
    if (taken) ticks.push(now)
    return taken
  })
  const run = (...times: number[]) => times.forEach((t) => frames.run((now = t)))
  return { frames, ticks, run, stop }
}

describe('frame clock', () => {
  it.each([
    [100, [100, 200, 300, 400, 500, 600, 700, 800, 900, 1000]],
    [200, [200, 400, 600, 800, 1000]],
    [1000, [1000]],
  ])('at 60 Hz, a %i ms period ticks on the frames nearest its beat', (ms, expected) => {
    const { ticks, run } = ticking(ms)
    run(...beat(61))
    expect(rounded(ticks)).toEqual(expected)
  })

  it('takes a refused tick on the next frame and keeps the beat', () => {
    const { ticks, run } = ticking(100, [false, false, true])
    run(...beat(25))
    expect(rounded(ticks)).toEqual([133, 200, 300, 400])
  })

  it('keeps the beat after a frame less than half a period late, restarts it after one later than that', () => {
    const { ticks, run } = ticking(100)
    run(0, 140, 150, 200, 217, 300, 460, 540, 560)
    expect(ticks).toEqual([140, 200, 300, 460, 560])
  })

  it('stops, even from inside a tick, and leaves no frame requested', () => {
    const frames = manualFrames()
    const tick = vi.fn(() => {
      stop()
      return true
    })
    const stop = frameClock(frames).every(100, tick)
    frames.run(...beat(30))
    expect([tick.mock.calls.length, frames.pending()]).toEqual([1, 0])
  })

  it.each([
    [100, 100, 200],
    [100, 149, 200],
    [100, 150, 250],
    [100, 400, 500],
  ])('a tick due at %i and taken at %i makes the next due at %i', (due, now, next) => {
    expect(nextDue(due, now, 100)).toBe(next)
  })
})

describe('auto-play on the frame clock', () => {
  // Plays at 10 bars a second over manual frames; a step notes the frame it ran in and is running
  // until the promise `running` gives settles.
  function playing(running: (frames: ReturnType<typeof manualFrames>) => Promise<void>) {
    const frames = manualFrames()
    const stepped: number[] = []
    const at = { now: 0 }
    const step = () => {
      stepped.push(at.now)
      return running(frames)
    }
    createAutoPlayer({ clock: frameClock(frames), speed: 10, step, canStep: () => true }).play()
    return { frames, stepped, at }
  }

  it('a step still being painted when the next bar falls due delays that bar by frames, not by a whole tick', async () => {
    const finish: Array<() => void> = []
    const { frames, stepped, at } = playing(() => new Promise<void>((resolve) => finish.push(resolve)))
    for (const time of beat(25)) {
      frames.run((at.now = time))
      if ([217, 250].includes(Math.round(time))) finish.shift()?.() // the first step is painted 117 ms after it began
      await Promise.resolve()
    }
    // A timer would have lost the tick at 200 and waited for 300; the beat holds all the same.
    expect(rounded(stepped)).toEqual([100, 233, 300])
  })

  it('a step that overran its tick is followed on the very frame that paints it', async () => {
    const { frames, stepped, at } = playing((own) => new Promise<void>((resolve) => own.request(() => resolve()))) // running until painted
    // The step at 100 holds the page until 300; then the frames come on time again.
    for (const time of [...beat(7), 300, 316.7, 333.3]) await frames.runSettling((at.now = time))
    expect(rounded(stepped)).toEqual([100, 300])
  })
})
