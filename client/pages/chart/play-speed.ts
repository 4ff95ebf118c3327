// The speeds of auto-play in bars a second, and the one remembered between runs.
export const PLAY_SPEEDS = [1, 2, 5, 10] as const

export type PlaySpeed = (typeof PLAY_SPEEDS)[number]

export const PLAY_SPEED_KEY = 'autoPlaySpeed'

// A stored speed that is not one of the choices (missing, edited, from elsewhere) gives the slowest.
export function readPlaySpeed(stored: unknown): PlaySpeed {
  const speed = Number(stored)
  return PLAY_SPEEDS.find((s) => s === speed) ?? PLAY_SPEEDS[0]
}

// The speed control steps through the choices and wraps round.
export function nextPlaySpeed(speed: PlaySpeed): PlaySpeed {
  return PLAY_SPEEDS[(PLAY_SPEEDS.indexOf(speed) + 1) % PLAY_SPEEDS.length]
}

export const playSpeedText = (speed: PlaySpeed): string => `${speed}根/秒`
