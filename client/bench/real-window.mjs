// The REAL desktop window (build/shell/chengyue-trainer) under Xvfb, for the benchmarks: the shell is
// started with CHENGYUE_EXTRA_SCRIPT naming a page script that opens a training window, reroutes the
// client's calls to this run's service, restarts the run on F9 and logs "bench-ready <bars>" when
// the run stands on its first bar; the shell writes the page's console to its stdout.
import { execFileSync, spawn } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { BUILD, until } from '../tests/e2e/harness.mjs'
import { trainingRoute } from './training-route.mjs'

const TITLE = '澄岳训练营'
export const SHELL = join(BUILD, 'shell/chengyue-trainer')
export const x = (...argv) => execFileSync(argv[0], argv.slice(1), { encoding: 'utf8' }).trim()

// Runs in the page, before the client's scripts, on every load.
function benchPage(route, servicePort, setup) {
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
  setup()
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
function consoleLines(stream, verbose) {
  const lines = []
  let partial = ''
  stream.setEncoding('utf8')
  stream.on('data', (chunk) => {
    const parts = (partial + chunk).split(/\r?\n/)
    partial = parts.pop()
    lines.push(...parts)
    if (verbose) for (const line of parts) if (!line.includes('step-ms')) console.error(line)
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

/**
 * Starts the window on a `months` training window and waits for its first bar, then gives it the
 * keyboard focus. `setup` (a function's source) runs in the page on every load; `next(pattern)`
 * waits for the next console line that matches.
 */
export async function startWindow({ shellPath = SHELL, env = {}, servicePort, months, setup = '() => {}', verbose = false }) {
  const home = mkdtempSync(join(tmpdir(), 'real-window-'))
  const script = join(home, 'bench-page.js')
  writeFileSync(script, `(${benchPage})(${JSON.stringify(trainingRoute(months))}, ${servicePort}, ${setup});`)
  // The web process writes its console through stdio, which holds a pipe's lines back until exit:
  // a terminal (script's) has them line by line.
  const child = spawn('script', ['-qfec', shellPath, '/dev/null'], {
    stdio: ['pipe', 'pipe', 'ignore'],
    env: { ...process.env, ...env, CHENGYUE_EXTRA_SCRIPT: script,
      XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'), XDG_CONFIG_HOME: join(home, 'config') },
  })
  const next = consoleLines(child.stdout, verbose)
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
