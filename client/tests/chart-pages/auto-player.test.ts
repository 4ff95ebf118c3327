// Auto-play: the speed of its clock, the pauses (dialogs, the end, another view), no pile-up of slow
// steps, and trades during play on the bar on show.
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { pages } from '../../app/navigation'
import { storage } from '../../app/storage'
import { DATE } from '../../chart/bar'
import { createAutoPlayer, type PlayerClock, type PlayerOptions } from '../../pages/chart/auto-player'
import { nextPlaySpeed, PLAY_SPEEDS, readPlaySpeed, type PlaySpeed } from '../../pages/chart/play-speed'
import { nextDay } from '../../pages/chart/run-flow'
import { pickFraction, showTradeDialog } from '../../pages/chart/run-trades'
import { closeDialog } from '../../pages/chart/trade-dialog'
import { canAutoStep, type TrainingPage } from '../../pages/chart/training-page'
import { closesToBars, recordingContext, runPage } from './run-page'

// A clock that ticks when the test says so.
function manualClock() {
  let running: { ms: number; tick: () => void } | null = null
  const clock: PlayerClock & { ms(): number | null; tick(times?: number): void } = {
    every(ms, tick) {
      const own = { ms, tick }
      running = own
      return () => {
        if (running === own) running = null
      }
    },
    ms: () => running?.ms ?? null,
    tick(times = 1) {
      for (let i = 0; i < times; i++) running?.tick()
    },
  }
  return clock
}

const bars = closesToBars([9, 9.5, 9.8, 10, 10.2, 10.4, 10.3, 10.6])

// A page with four bars still to reveal, played on a manual clock.
function playedRun(speed: PlaySpeed = 1) {
  const page = runPage(bars, '20240104', '20240108')
  const context = recordingContext(page)
  const clock = manualClock()
  const player = createAutoPlayer({ clock, speed, step: () => nextDay(context), canStep: () => canAutoStep(page) })
  return { page, context, clock, player }
}

const shownDate = (page: TrainingPage): string => String(page.chartData[page.startIndex + page.currentIndex][DATE])

beforeEach(() => {
  storage.clear()
  pages.relaunch('/pages/index/index')
})

describe('speed', () => {
  it.each([
    [1, 1000],
    [2, 500],
    [5, 200],
    [10, 100],
  ] as const)('%i bars a second tick every %i ms', (speed, ms) => {
    const { clock, player } = playedRun(speed)
    player.play()
    expect(clock.ms()).toBe(ms)
  })

  it('a new speed while playing takes effect at once and keeps playing', () => {
    const { clock, player } = playedRun(1)
    player.play()
    player.setSpeed(10)
    expect([clock.ms(), player.state()]).toEqual([100, { playing: true, speed: 10 }])
  })

  it('a new speed while paused waits for play', () => {
    const { clock, player } = playedRun(1)
    player.setSpeed(5)
    expect([clock.ms(), player.state()]).toEqual([null, { playing: false, speed: 5 }])
  })

  it.each([
    [10, 10],
    ['5', 5],
    ['', 1],
    [3, 1],
    [null, 1],
    ['fast', 1],
  ])('a stored %o reads as %i', (stored, speed) => {
    expect(readPlaySpeed(stored)).toBe(speed)
  })

  it('the speed control goes round the choices', () => {
    const seen: PlaySpeed[] = [PLAY_SPEEDS[0]]
    for (let i = 0; i < PLAY_SPEEDS.length; i++) seen.push(nextPlaySpeed(seen[seen.length - 1]))
    expect(seen).toEqual([1, 2, 5, 10, 1])
  })
})

describe('play and pause', () => {
  it('reveals one bar per tick until paused', () => {
    const { page, clock, player } = playedRun()
    player.play()
    clock.tick(2)
    expect(page.currentIndex).toBe(2)
    player.toggle()
    expect(player.state().playing).toBe(false)
    clock.tick(3)
    expect(page.currentIndex).toBe(2)
  })

  it('pauses on an open trade dialog and stays paused when it closes', () => {
    const { page, context, clock, player } = playedRun()
    player.play()
    clock.tick()
    showTradeDialog(context, 'buy')
    clock.tick(3)
    expect([page.currentIndex, player.state().playing]).toEqual([1, false])
    closeDialog(page.dialog)
    clock.tick()
    expect(page.currentIndex).toBe(1)
  })

  it('will not start under an open dialog', () => {
    const { context, clock, player } = playedRun()
    showTradeDialog(context, 'buy')
    player.play()
    expect([player.state().playing, clock.ms()]).toEqual([false, null])
  })

  it('pauses in the weekly view, where a step is refused', () => {
    const { page, context, clock, player } = playedRun()
    player.play()
    page.periodMode = 'week'
    clock.tick()
    expect([page.currentIndex, player.state().playing, context.toasts]).toEqual([0, false, []])
  })

  it('pauses with the last bar, which ends the run, and cannot play again', () => {
    const { page, clock, player } = playedRun()
    player.play()
    clock.tick(4)
    expect([page.isProcessing, player.state().playing, clock.ms()]).toEqual([true, false, null])
    expect(pages.current?.route).toBe('pages/summary/summary')
    player.play()
    expect(player.state().playing).toBe(false)
  })

  it('tells every change of state, once', () => {
    const onChange = vi.fn()
    const { page, context } = playedRun()
    const player = createAutoPlayer({ clock: manualClock(), speed: 1, step: () => nextDay(context), canStep: () => canAutoStep(page), onChange })
    player.play()
    player.play()
    player.setSpeed(2)
    player.pause()
    player.pause()
    expect(onChange.mock.calls.map(([state]) => state)).toEqual([
      { playing: true, speed: 1 },
      { playing: true, speed: 2 },
      { playing: false, speed: 2 },
    ])
  })
})

describe('slow steps', () => {
  function slowPlayer(options: Partial<PlayerOptions> = {}) {
    const clock = manualClock()
    const finish: Array<() => void> = []
    const step = vi.fn(() => new Promise<void>((resolve) => finish.push(resolve)))
    const player = createAutoPlayer({ clock, speed: 10, step, canStep: () => true, ...options })
    return { clock, finish, step, player }
  }

  it('skips the ticks that come while a step still runs, and steps again once it is done', async () => {
    const { clock, finish, step, player } = slowPlayer()
    player.play()
    clock.tick(5)
    expect(step).toHaveBeenCalledTimes(1)
    finish[0]()
    await Promise.resolve()
    clock.tick()
    expect(step).toHaveBeenCalledTimes(2)
  })

  it('a failed step pauses instead of stopping play for good', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    const clock = manualClock()
    const step = vi.fn(() => {
      throw new Error('no chart')
    })
    const player = createAutoPlayer({ clock, speed: 1, step, canStep: () => true })
    player.play()
    clock.tick()
    expect(player.state().playing).toBe(false)
    player.play()
    clock.tick()
    expect(step).toHaveBeenCalledTimes(2)
    error.mockRestore()
  })
})

describe('a trade during play', () => {
  it('is taken on the bar on show when its dialog opened', () => {
    const { page, context, clock, player } = playedRun()
    player.play()
    clock.tick(2)
    const shown = shownDate(page)
    showTradeDialog(context, 'buy')
    clock.tick(2)
    expect(pickFraction(context, 1)).toBe(true)
    expect(page.account.transactions.map((t) => [t.action, t.date])).toEqual([['买入', shown]])
    expect(shown).toBe('20240106')
  })
})
