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
//     [--only never,always,always-no-canvas-gpu] [--rounds 1] [--runs 2] [--steps 500] [--shell label=path ...] [--verbose]
// Rounds repeat every setting × shell pair in turn, so that before/after figures interleave.
import { execFileSync, spawn } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { parseArgs } from 'node:util'
import { BUILD, startService, until } from '../tests/e2e/harness.mjs'
import { rssParts, stepFigure, treeRssByKind, treeRssByName } from './figures.mjs'
import { installStepTimer } from './step-timer.mjs'
import { trainingRoute } from './training-route.mjs'

const TITLE = '澄岳训练营'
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
    shell: { type: 'string', multiple: true, default: [`current=${join(BUILD, 'shell/chengyue-trainer')}`] },
  },
})
const STEPS = Number(args.steps)
if (!(STEPS >= 50)) throw new Error('--steps: at least 50 (the first 40 are reported apart)')
const sleep = (ms) => new Promise((r) => setTimeout(r, ms))
const x = (...argv) => execFileSync(argv[0], argv.slice(1), { encoding: 'utf8' }).trim()

// Runs in the page, before the client's scripts, on every load.
function benchPage(route, servicePort, installTimer) {
  if (servicePort !== 8780) {
    // The client calls the service's usual address; this run's service listens elsewhere.
    const nativeFetch = window.fetch.bind(window)
    window.fetch = (input, init) =>
      nativeFetch(typeof input === 'string' ? input.replace('http://127.0.0.1:8780/', `http://127.0.0.1:${servicePort}/`) : input, init)
    const NativeSocket = window.WebSocket
    window.WebSocket = class extends NativeSocket {
      constructor(url, protocols) {
        super(String(url).replace(/^ws:\/\/127\.0\.0\.1:8780(?=\/)/, `ws://127.0.0.1:${servicePort}`), protocols)
      }
    }
  }
  if (!location.hash.startsWith('#/pages/chart/')) history.replaceState(null, '', `#${route}`)
  installTimer(true)
  // Logs "bench-ready <bars>" once the run stands on its first bar.
  const whenReady = () => {
    const poll = setInterval(() => {
      const shown = document.querySelector('.progress')?.textContent?.match(/^进度 1\/(\d+)$/)
      if (!shown) return
      clearInterval(poll)
      console.log(`bench-ready ${shown[1]}`)
    }, 100)
  }
  addEventListener('DOMContentLoaded', whenReady)
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'F9') return
    ;[...document.querySelectorAll('button')].find((b) => /重新/.test(b.textContent))?.click()
    setTimeout(whenReady, 200)
  }, { capture: true })
}

// The shell's console lines ("<source>:<line>:<column>: CONSOLE LOG <text>"), with a wait for the next one that matches.
function consoleLines(stream) {
  const lines = []
  let partial = ''
  stream.setEncoding('utf8')
  stream.on('data', (chunk) => {
    const parts = (partial + chunk).split(/\r?\n/)
    partial = parts.pop()
    lines.push(...parts)
    if (args.verbose) for (const line of parts) if (!line.includes('step-ms')) console.error(line)
  })
  let read = 0
  return async (pattern, what, timeoutMs = 60000) => until(() => {
    while (read < lines.length) {
      const hit = lines[read++].match(pattern)
      if (hit) return hit
    }
    return false
  }, what, timeoutMs)
}

async function startWindow(shellPath, env, servicePort) {
  const home = mkdtempSync(join(tmpdir(), 'window-steps-'))
  const script = join(home, 'bench-page.js')
  writeFileSync(script, `(${benchPage})(${JSON.stringify(trainingRoute(26))}, ${servicePort}, ${installStepTimer});`)
  // The web process writes its console through stdio, which holds a pipe's lines back until exit:
  // a terminal (script's) has them line by line.
  const child = spawn('script', ['-qfec', shellPath, '/dev/null'], {
    stdio: ['pipe', 'pipe', 'ignore'],
    env: { ...process.env, ...env, CHENGYUE_EXTRA_SCRIPT: script,
      XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'), XDG_CONFIG_HOME: join(home, 'config') },
  })
  const next = consoleLines(child.stdout)
  const stop = async () => {
    child.kill()
    await new Promise((r) => (child.exitCode !== null ? r() : child.once('exit', r)))
    rmSync(home, { recursive: true, force: true })
  }
  try {
    const windowId = await until(() => {
      let tree = ''
      try {
        tree = x('xwininfo', '-root', '-tree')
      } catch {
        return undefined // a window went away while the tree was read
      }
      return tree.split('\n').find((l) => l.includes(`"${TITLE}"`))?.trim().split(/\s+/)[0]
    }, 'the window', 60000)
    const bars = Number((await next(/CONSOLE LOG bench-ready (\d+)/, 'the chart page', 120000))[1])
    x('xdotool', 'windowfocus', '--sync', windowId)
    x('xdotool', 'mousemove', '--window', windowId, '640', '30', 'click', '1') // the page takes the keyboard focus
    return { pid: child.pid, next, bars, stop }
  } catch (error) {
    await stop()
    throw error
  }
}

async function steps(window, count) {
  const times = []
  for (let i = 0; i < count; i++) {
    x('xdotool', 'key', 'Right')
    times.push(Number((await window.next(/CONSOLE LOG step-ms ([\d.]+) ArrowRight$/, 'a step painted', 30000))[1]))
  }
  return times
}

async function measure(label, shellPath, env, servicePort) {
  const window = await startWindow(shellPath, env, servicePort)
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
      const [a, b, c] = [after10, after500, restarted].map((byName) => Object.values(byName).reduce((sum, mib) => sum + mib, 0))
      console.log(`[${label}] run ${run}, RSS of the program's processes: after 10 steps ${a.toFixed(0)} MiB, ` +
        `after ${STEPS} ${b.toFixed(0)} MiB, after a restart and 5 s idle ${c.toFixed(0)} MiB (${(c - a).toFixed(0)} MiB above 10 steps)`)
      console.log(`[${label}] run ${run}, by process (MiB): after 10 steps ${rssParts(after10)}; after ${STEPS} ${rssParts(after500)}; ` +
        `after the restart ${rssParts(restarted)}`)
      const kinds = (k) => `anon ${k.anon.toFixed(0)}, file ${k.file.toFixed(0)}, shared ${k.shmem.toFixed(0)}`
      console.log(`[${label}] run ${run}, by kind (MiB): after 10 steps ${kinds(kinds10)}; after ${STEPS} ${kinds(kinds500)}; ` +
        `after the restart ${kinds(kindsRestarted)}`)
    }
  } finally {
    await window.stop()
  }
}

const shells = args.shell.map((entry) => entry.split(/=(.*)/s).slice(0, 2))
const service = await startService()
try {
  console.log(`load: ${x('uptime')}`)
  for (let round = 1; round <= Number(args.rounds); round++) {
    for (const name of args.only.split(',')) {
      if (!SETTINGS[name]) throw new Error(`unknown setting ${name}; known: ${Object.keys(SETTINGS).join(', ')}`)
      for (const [shellLabel, shellPath] of shells) await measure(`${name} / ${shellLabel} / round ${round}`, shellPath, SETTINGS[name], service.port)
    }
  }
  console.log(`load: ${x('uptime')}`)
} finally {
  await service.stop()
}
