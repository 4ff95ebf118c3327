// Driving the real program's window under Xvfb: start it with a home of its own, look at it with
// screenshots, and reach it with xdotool's mouse and keys, as a user would.
import { execFileSync, spawn } from 'node:child_process'
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { artifactPath, BUILD, until } from '../e2e/harness.mjs'

const TITLE = '澄岳训练营'

export const NO_DISPLAY = !process.env.DISPLAY && 'needs an X display (run under xvfb-run)'

export const x = (...args) => execFileSync(args[0], args.slice(1), { encoding: 'utf8' }).trim()
export const pause = (ms) => new Promise((r) => setTimeout(r, ms))
// Keys go through the X server's test extension to the focused window, as a keyboard's would.
export const key = (name) => x('xdotool', 'key', name)
export const type = (text) => x('xdotool', 'type', '--delay', '30', text)

/** The id of the top-level window titled exactly `name`, or undefined while there is none. */
export function windowNamed(name) {
  try {
    return x('xdotool', 'search', '--name', `^${name}$`).split('\n')[0]
  } catch {
    return undefined
  }
}

/**
 * The shell in a home of its own (data, cache, settings), with a downloads folder of its own that
 * the native save dialog opens on. `stop()` ends it and removes the home.
 */
export async function startWindow() {
  const home = mkdtempSync(join(tmpdir(), 'window-run-'))
  const downloads = join(home, 'downloads')
  mkdirSync(downloads)
  mkdirSync(join(home, 'config'))
  writeFileSync(join(home, 'config', 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`)
  const shell = spawn(join(BUILD, 'shell/chengyue-trainer'), [], {
    stdio: 'ignore',
    env: { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'), XDG_CONFIG_HOME: join(home, 'config') },
  })
  const exited = new Promise((resolve) => shell.on('exit', resolve))
  try {
    const id = await until(() => {
      try {
        const line = x('xwininfo', '-root', '-tree').split('\n').find((l) => l.includes(`"${TITLE}"`))
        return line?.trim().split(/\s+/)[0]
      } catch {
        return undefined // a window went away while the tree was read
      }
    }, 'the window', 30000)
    return windowFor(id, home, downloads, async () => {
      shell.kill()
      await exited
      rmSync(home, { recursive: true, force: true })
    })
  } catch (error) {
    shell.kill()
    rmSync(home, { recursive: true, force: true })
    throw error
  }
}

function windowFor(id, home, downloads, stop) {
  const screenshot = (name, windowId = id) => {
    const file = join(home, `${name}.png`)
    x('import', '-window', windowId, file)
    copyFileSync(file, artifactPath(`window-${name}.png`))
    return file
  }
  return {
    id,
    home,
    downloads,
    stop,
    screenshot,
    click: ([left, top]) => x('xdotool', 'mousemove', '--window', id, String(left), String(top), 'click', '1'),
    focus: () => x('xdotool', 'windowfocus', '--sync', id),

    /** Taps `tap` until the native save dialog shows (the page may paint late on a busy machine); its id, focused. */
    async saveDialogAfter(tap, shot, timeoutMs = 90000) {
      const dialog = await until(async () => {
        tap()
        return until(() => windowNamed('另存为'), 'the dialog', 10000).catch(() => undefined)
      }, 'the native save dialog', timeoutMs)
      // Focused and given a moment to paint before it is pictured and answered.
      x('xdotool', 'windowfocus', '--sync', dialog)
      await pause(1000)
      screenshot(shot, dialog)
      return dialog
    },
  }
}

/** Mean colour of a region of a screenshot, as [r, g, b] in 0..255. */
export function meanColour(file, [left, top, width, height]) {
  return x('convert', file, '-crop', `${width}x${height}+${left}+${top}`, '-resize', '1x1!', '-format', '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]', 'info:')
    .split(',').map(Number)
}

/** Share (0..1) of a region's pixels close to any of `colours` ("#rrggbb"). */
export function colourShare(file, [left, top, width, height], colours) {
  const marks = colours.flatMap((colour) => ['-fill', 'black', '-opaque', colour])
  const rest = x('convert', file, '-crop', `${width}x${height}+${left}+${top}`, '-fuzz', '12%', ...marks,
    '-fill', 'white', '+opaque', 'black', '-format', '%[fx:mean]', 'info:')
  return 1 - Number(rest)
}

/** Centre of a playwright locator's box, rounded to whole pixels. */
export async function centre(locator) {
  const box = await locator.boundingBox()
  return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)]
}

export const isBlue = ([r, g, b]) => b > 200 && r < 120 && g < 170
