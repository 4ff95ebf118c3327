// Per-step time and memory of the training chart page in the REAL desktop window (the shell's own
// WebKitGTK web view) under Xvfb, for several web-view settings side by side in one run.
// The shell adds a page script (CHENGYUE_EXTRA_SCRIPT) that opens a training window, logs every
// step's time to the console (the shell writes the page's console to its stdout) and restarts the
// run on F9; the → key is pressed with xdotool, as a keyboard would.
// - per step (→ until just after the next frame is painted, in the page's own clock): the first 40
//   steps of a fresh window, and steps 41-500 of a 26-month window (so that 500 steps fit);
// - resident memory of the program's processes (the shell and every WebKit process under it) after
//   10 and 500 steps, and after a restart of the run and 5 idle seconds, for each of `--runs` runs.
// Usage (from client/, after building):
//   xvfb-run -a -s "-screen 0 1920x1080x24" node bench/window-steps.mjs \
//     [--only never,always,always-no-canvas-gpu] [--rounds 1] [--runs 2] [--steps 500] [--shell label=path ...]
//     [--env 'label=NAME=value NAME=value' ...] [--idle 60] [--verbose]
// Rounds repeat every setting × shell × environment in turn, so that before/after figures interleave;
// `--env` adds variables to the program's environment (WebKit's processes inherit them); `--idle`
// samples the memory once more after that many idle seconds (what the window gives back by itself).
import { parseArgs } from 'node:util'
import { startService } from '../tests/e2e/harness.mjs'
import { rssParts, stepFigure, totalMib, treeRss, treeRssByKind, treeRssByName } from './figures.mjs'
import { SHELL, startWindow, x } from './real-window.mjs'
import { installStepTimer } from './step-timer.mjs'

const SETTINGS = {
  'never': { CHENGYUE_COMPOSITING: 'never' },
  'always': { CHENGYUE_COMPOSITING: 'always' },
  'always-no-canvas-gpu': { CHENGYUE_COMPOSITING: 'always', CHENGYUE_CANVAS_ACCELERATION: '0' },
  'on-demand': { CHENGYUE_COMPOSITING: 'on-demand' },
}

const { values: args } = parseArgs({
  options: {
    only: { type: 'string', default: 'never,always,always-no-canvas-gpu' },
    rounds: { type: 'string', default: '1' },
    runs: { type: 'string', default: '2' },
    steps: { type: 'string', default: '500' }, // fewer: a quicker comparison of step times
    verbose: { type: 'boolean', default: false }, // the shell's console on stderr
    shell: { type: 'string', multiple: true, default: [`current=${SHELL}`] },
    env: { type: 'string', multiple: true, default: ['plain='] },
    idle: { type: 'string', default: '5' },
  },
})
const STEPS = Number(args.steps)
if (!(STEPS >= 50)) throw new Error('--steps: at least 50 (the first 40 are reported apart)')
const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

async function steps(window, count) {
  const times = []
  for (let i = 0; i < count; i++) {
    x('xdotool', 'key', 'Right')
    times.push(Number((await window.next(/CONSOLE LOG step-ms ([\d.]+) ArrowRight$/, 'a step painted', 30000))[1]))
  }
  return times
}

async function measure(label, shellPath, env, servicePort) {
  const window = await startWindow({ shellPath, env, servicePort, months: 26, setup: `() => (${installStepTimer})(true)`, verbose: args.verbose })
  try {
    if (window.bars < STEPS + 1) throw new Error(`the window has ${window.bars} bars, fewer than ${STEPS + 1}`)
    for (let run = 1; run <= Number(args.runs); run++) {
      const times = await steps(window, 10)
      const after10 = treeRssByName(window.pid)
      const kinds10 = treeRssByKind(window.pid)
      times.push(...(await steps(window, STEPS - 10)))
      const after500 = treeRssByName(window.pid)
      const kinds500 = treeRssByKind(window.pid)
      if (run === 1) console.log(`[${label}] run 1, first 40 steps of a fresh window: ${stepFigure(times.slice(0, 40))}`)
      console.log(`[${label}] run ${run}, steps 41-${STEPS} (26-month window, ${window.bars} bars): ${stepFigure(times.slice(40))}`)
      x('xdotool', 'key', 'F9')
      await window.next(/CONSOLE LOG bench-ready/, 'the restarted run')
      await sleep(5000)
      const restarted = treeRssByName(window.pid)
      const kindsRestarted = treeRssByKind(window.pid)
      const [a, b, c] = [after10, after500, restarted].map(totalMib)
      console.log(`[${label}] run ${run}, RSS of the program's processes: after 10 steps ${a.toFixed(0)} MiB, ` +
        `after ${STEPS} ${b.toFixed(0)} MiB, after a restart and 5 s idle ${c.toFixed(0)} MiB (${(c - a).toFixed(0)} MiB above 10 steps)`)
      console.log(`[${label}] run ${run}, by process (MiB): after 10 steps ${rssParts(after10)}; after ${STEPS} ${rssParts(after500)}; ` +
        `after the restart ${rssParts(restarted)}`)
      const kinds = (k) => `anon ${k.anon.toFixed(0)}, file ${k.file.toFixed(0)}, shared ${k.shmem.toFixed(0)}`
      console.log(`[${label}] run ${run}, by kind (MiB): after 10 steps ${kinds(kinds10)}; after ${STEPS} ${kinds(kinds500)}; ` +
        `after the restart ${kinds(kindsRestarted)}`)
      if (Number(args.idle) > 5) {
        await sleep((Number(args.idle) - 5) * 1000)
        const idle = treeRss(window.pid)
        console.log(`[${label}] run ${run}, after ${args.idle} s idle: ${idle.toFixed(0)} MiB (${(idle - a).toFixed(0)} MiB above 10 steps)`)
      }
    }
  } finally {
    await window.stop()
  }
}

const shells = args.shell.map((entry) => entry.split(/=(.*)/s).slice(0, 2))
const envs = args.env.map((entry) => {
  const [label, list] = entry.split(/=(.*)/s)
  return [label, Object.fromEntries(list.split(/\s+/).filter(Boolean).map((pair) => pair.split(/=(.*)/s).slice(0, 2)))]
})
const service = await startService()
try {
  console.log(`load: ${x('uptime')}`)
  for (let round = 1; round <= Number(args.rounds); round++) {
    for (const name of args.only.split(',')) {
      if (!SETTINGS[name]) throw new Error(`unknown setting ${name}; known: ${Object.keys(SETTINGS).join(', ')}`)
      for (const [shellLabel, shellPath] of shells) {
        for (const [envLabel, env] of envs) {
          const label = [name, shellLabel, envs.length > 1 ? envLabel : null, `round ${round}`].filter(Boolean).join(' / ')
          await measure(label, shellPath, { ...SETTINGS[name], ...env }, service.port)
        }
      }
    }
  }
  console.log(`load: ${x('uptime')}`)
} finally {
  await service.stop()
}
