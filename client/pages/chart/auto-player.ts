// Auto-play of a run: one step per tick of a clock at the chosen speed. A tick that finds no step
// possible (a dialog, the end, another view) pauses; a tick that comes while the last step still
// runs is skipped, so slow steps never pile up behind a fast clock.
import type { PlaySpeed } from './play-speed'

export interface PlayerClock {
  // Calls `tick` every `ms` until the returned function is called.
  every(ms: number, tick: () => void): () => void
}

export const systemClock: PlayerClock = {
  every(ms, tick) {
    const id = setInterval(tick, ms)
    return () => clearInterval(id)
  },
}

export interface PlayerState {
  playing: boolean
  speed: PlaySpeed
}

export interface PlayerOptions {
  clock: PlayerClock
  speed: PlaySpeed
  // Reveals the next bar; a returned promise keeps the step running until it settles.
  step(): void | Promise<unknown>
  // Whether a step may be taken now.
  canStep(): boolean
  onChange?(state: PlayerState): void
}

export interface AutoPlayer {
  state(): PlayerState
  play(): void
  pause(): void
  toggle(): void
  setSpeed(speed: PlaySpeed): void
}

export function createAutoPlayer(options: PlayerOptions): AutoPlayer {
  let speed = options.speed
  let stop: (() => void) | null = null
  let stepping = false

  const state = (): PlayerState => ({ playing: stop !== null, speed })
  const changed = () => options.onChange?.(state())

  function stepDone(): void {
    stepping = false
    if (!options.canStep()) player.pause()
  }

  function stepFailed(error: unknown): void {
    stepping = false
    player.pause()
    console.error('自动播放的一步失败', error)
  }

  function tick(): void {
    if (stepping) return
    if (!options.canStep()) {
      player.pause()
      return
    }
    stepping = true
    try {
      const running = options.step()
      if (running instanceof Promise) running.then(stepDone, stepFailed)
      else stepDone()
    } catch (error) {
      stepFailed(error)
    }
  }

  function start(): void {
    stop = options.clock.every(1000 / speed, tick)
  }

  const player: AutoPlayer = {
    state,
    play() {
      if (stop !== null || !options.canStep()) return
      start()
      changed()
    },
    pause() {
      if (stop === null) return
      stop()
      stop = null
      changed()
    },
    toggle() {
      if (stop === null) player.play()
      else player.pause()
    },
    setSpeed(next) {
      if (next === speed) return
      speed = next
      if (stop !== null) {
        stop()
        start()
      }
      changed()
    },
  }
  return player
}
