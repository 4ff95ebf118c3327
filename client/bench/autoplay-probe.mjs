// Auto-play's frame timing on the training chart page: what runs in the page, and the figures
// drawn from it, shared by every engine the benchmark drives.
import { quantile } from './figures.mjs'

// Runs in the page (self-contained, passed as source): records every animation frame's timestamp
// through an idle second, then sets auto-play to `speed` with the page's own speed control, plays
// until `bars` more bars are revealed and pauses. The reveal times are when the progress text changes.
export function playAndRecord(bars, speed) {
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms))
  const frames = []
  let recording = true
  const onFrame = (t) => {
    frames.push(t)
    if (recording) requestAnimationFrame(onFrame)
  }
  requestAnimationFrame(onFrame)
  const progress = document.querySelector('.progress')
  const speedButton = document.querySelector('.play .speed')
  const toggle = document.querySelector('.play .toggle')
  if (!progress || !speedButton || !toggle) return Promise.resolve({ error: 'no progress text or play controls on the page' })
  const shownBar = () => Number(progress.textContent.match(/^进度 (\d+)\//)?.[1])

  return (async () => {
    await sleep(1200)
    const idleFrames = frames.slice(frames.findIndex((t) => t > frames[0] + 100)) // past the first frame's warm-up
    for (let i = 0; i < 4 && speedButton.textContent.trim() !== `${speed}根/秒`; i++) {
      speedButton.click()
      await sleep(50)
    }
    if (speedButton.textContent.trim() !== `${speed}根/秒`) return { error: `no speed ${speed} on the speed control` }
    await sleep(300)
    const reveals = [{ at: performance.now(), bar: shownBar() }]
    const observer = new MutationObserver(() => {
      const bar = shownBar()
      if (bar !== reveals.at(-1).bar) reveals.push({ at: performance.now(), bar })
    })
    observer.observe(progress, { subtree: true, childList: true, characterData: true })
    const playFrom = frames.length
    toggle.click()
    const deadline = performance.now() + 120000
    while (reveals.length <= bars + 1 && performance.now() < deadline) await sleep(50)
    observer.disconnect()
    if (/暂停/.test(toggle.textContent)) toggle.click()
    await new Promise((r) => requestAnimationFrame(r))
    recording = false
    if (reveals.length <= bars + 1) return { error: `only ${reveals.length - 1} bars revealed in 120 s` }
    const revealed = reveals.slice(1, bars + 2)
    // The frames from the last before the first bar to the first after the last bar.
    const played = frames.slice(playFrom)
    const first = Math.max(0, played.findIndex((t) => t >= revealed[0].at) - 1)
    const last = played.findIndex((t) => t > revealed.at(-1).at)
    return { idleFrames, playFrames: played.slice(first, last + 1), reveals: revealed }
  })()
}

const median = (values) => quantile(values, 0.5)
const gaps = (times) => times.slice(1).map((t, i) => t - times[i])

// The figures of one run: the refresh interval (median frame gap while idle), frames dropped over
// the played bars (each gap counts as round(gap / refresh) - 1 lost frames), the longest gap, the
// frame rates idle and during play, the bar interval's deviation from the clock's (median, p95),
// and the bars revealed per second.
export function autoplayFigures({ idleFrames, playFrames, reveals }, speed) {
  if (idleFrames.length < 10 || playFrames.length < 2) {
    throw new Error(`${idleFrames.length} animation frames in the idle second, ${playFrames.length} over the played bars: too few to measure`)
  }
  const refresh = median(gaps(idleFrames))
  const frameGaps = gaps(playFrames)
  const intervals = gaps(reveals.map((r) => r.at))
  const deviation = intervals.map((ms) => Math.abs(ms - 1000 / speed))
  const rate = (times) => ((times.length - 1) * 1000) / (times.at(-1) - times[0])
  return {
    bars: intervals.length,
    refreshMs: refresh,
    dropped: frameGaps.reduce((sum, gap) => sum + Math.max(0, Math.round(gap / refresh) - 1), 0),
    longestGapMs: Math.max(...frameGaps),
    idleFps: rate(idleFrames),
    playFps: rate(playFrames),
    jitterMedianMs: median(deviation),
    jitterP95Ms: quantile(deviation, 0.95),
    barsPerSecond: (intervals.length * 1000) / (reveals.at(-1).at - reveals[0].at),
    // Intervals of one and a half ticks or more: a tick came while the last step still ran.
    lateTicks: intervals.filter((ms) => ms >= 1500 / speed).length,
  }
}

const FIELDS = [
  ['refreshMs', 'refresh interval', 1, 'ms'],
  ['dropped', 'frames dropped per 100 bars', 0, ''],
  ['longestGapMs', 'longest frame gap', 0, 'ms'],
  ['idleFps', 'frames/s idle', 1, ''],
  ['playFps', 'playing', 1, ''],
  ['jitterMedianMs', 'bar-interval jitter median', 1, 'ms'],
  ['jitterP95Ms', 'p95', 1, 'ms'],
  ['lateTicks', 'late ticks', 0, ''],
  ['barsPerSecond', 'bars/s', 2, ''],
]

// One line per run and one for the median of each figure over the runs.
export function autoplayReport(label, runs) {
  const line = (f) => FIELDS.map(([key, name, digits, unit]) => `${name} ${f[key].toFixed(digits)}${unit && ` ${unit}`}`).join(', ')
  const lines = runs.map((f, i) => `[${label}] run ${i + 1}: ${line(f)}`)
  const medians = Object.fromEntries(FIELDS.map(([key]) => [key, median(runs.map((f) => f[key]))]))
  lines.push(`[${label}] median of ${runs.length} runs: ${line(medians)}`)
  return lines.join('\n')
}
