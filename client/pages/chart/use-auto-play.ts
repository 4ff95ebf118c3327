// Auto-play on a chart page: the player on the system clock, its state for the controls, the speed
// remembered in storage, and a pause whenever the window is hidden.
import { shallowReactive } from 'vue'
import { storage } from '../../app/storage'
import { createAutoPlayer, systemClock, type PlayerState } from './auto-player'
import { nextPlaySpeed, PLAY_SPEED_KEY, readPlaySpeed } from './play-speed'

export interface AutoPlay {
  readonly state: Readonly<PlayerState>
  toggle(): void
  pause(): void
  nextSpeed(): void
  // Listens to the window's visibility while the page is on top.
  attach(): void
  detach(): void
}

// A step counts as running until the bar it revealed has been painted.
const painted = (): Promise<void> => new Promise((resolve) => requestAnimationFrame(() => resolve()))

export function useAutoPlay(step: () => void, canStep: () => boolean): AutoPlay {
  const player = createAutoPlayer({
    clock: systemClock,
    speed: readPlaySpeed(storage.get(PLAY_SPEED_KEY)),
    step() {
      step()
      return painted()
    },
    canStep,
    onChange: (next) => Object.assign(state, next),
  })
  const state = shallowReactive(player.state())
  const onVisibility = () => {
    if (document.hidden) player.pause()
  }
  return {
    state,
    toggle: player.toggle,
    pause: player.pause,
    nextSpeed() {
      player.setSpeed(nextPlaySpeed(state.speed))
      storage.set(PLAY_SPEED_KEY, state.speed)
    },
    attach: () => document.addEventListener('visibilitychange', onVisibility),
    detach() {
      document.removeEventListener('visibilitychange', onVisibility)
      player.pause()
    },
  }
}
