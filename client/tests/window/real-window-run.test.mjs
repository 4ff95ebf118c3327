// The real program in its real window (run under Xvfb): a short training run played with the
// mouse and the keyboard, from the home page through the chart page to the summary, then the
// records exported as CSV through the window's native save dialog. Where to click is measured on
// the same client in Chromium at the window's size; the real window is then driven with xdotool
// and checked with screenshots.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync, spawn } from 'node:child_process'
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { artifactPath, BUILD, launchBrowser, openClientPage, openRoute, startServe, startService, until, writeClientDatabase } from '../e2e/harness.mjs'

const TITLE = '澄岳训练营'
let service, shell, home, windowId

const x = (...args) => execFileSync(args[0], args.slice(1), { encoding: 'utf8' }).trim()

function screenshot(name) {
  const file = join(home, `${name}.png`)
  x('import', '-window', windowId, file)
  copyFileSync(file, artifactPath(`window-${name}.png`))
  return file
}

// Mean colour of a region of the last screenshot, as "r,g,b" in 0..255.
function meanColour(file, [left, top, width, height]) {
  return x('convert', file, '-crop', `${width}x${height}+${left}+${top}`, '-resize', '1x1!', '-format', '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]', 'info:')
    .split(',').map(Number)
}

const click = ([left, top]) => x('xdotool', 'mousemove', '--window', windowId, String(left), String(top), 'click', '1')
// Keys go through the X server's test extension to the focused window, as a keyboard's would.
const key = (name) => x('xdotool', 'key', name)

/** Centres of the named controls, measured in Chromium on the same client at the window's size. */
async function measure() {
  const serve = await startServe()
  const browser = await launchBrowser()
  try {
    const page = await openClientPage(browser, serve)
    const centre = async (locator) => {
      const box = await locator.boundingBox()
      return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)]
    }
    const randomCard = await centre(page.getByText('随机训练', { exact: true }))
    const recordsTile = await centre(page.locator('.tile', { hasText: '训练次数' }))
    await page.getByText('随机训练', { exact: true }).click()
    const oneClick = await centre(page.getByRole('button', { name: /一键随机训练/ }))
    await page.getByRole('button', { name: /一键随机训练/ }).click()
    const confirm = await centre(page.getByRole('dialog', { name: '设置训练目标' }).getByRole('button', { name: '开始训练' }))
    // The records page over a book of one run, as the window's will be after the run.
    await writeClientDatabase(page, 'allResults', { 20240105: [{ session_id: '1704000000-w0001', stockName: '股票', stockCode: '000001.SZ', totalReturnRate: 1 }] })
    await openRoute(page, serve, 'pages/r/records/records')
    const exportCsv = await centre(page.getByRole('button', { name: '导出CSV' }))
    return { randomCard, recordsTile, oneClick, confirm, exportCsv }
  } finally {
    await browser.close()
    await serve.stop()
  }
}

before(async () => {
  service = await startService()
  home = mkdtempSync(join(tmpdir(), 'window-run-'))
  shell = spawn(join(BUILD, 'shell/chengyue-trainer'), [], {
    stdio: 'ignore',
    env: { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'), XDG_CONFIG_HOME: join(home, 'config') },
  })
  windowId = await until(() => {
    const line = x('xwininfo', '-root', '-tree').split('\n').find((l) => l.includes(`"${TITLE}"`))
    return line?.trim().split(/\s+/)[0]
  }, 'the window', 30000)
})

after(async () => {
  shell?.kill()
  await service?.stop()
  if (home) rmSync(home, { recursive: true, force: true })
})

const NO_DISPLAY = !process.env.DISPLAY && 'needs an X display (run under xvfb-run)'
let at

test('a short run in the real window ends on the summary page', { skip: NO_DISPLAY }, async () => {
  at = await measure()
  // The home page is painted once the training modes show.
  await until(() => meanColour(screenshot('home'), [at.randomCard[0] - 60, at.randomCard[1] - 20, 120, 40]).join() !== '255,255,255', 'the home page', 30000)
  click(at.randomCard)
  await new Promise((r) => setTimeout(r, 1500))
  click(at.oneClick)
  await new Promise((r) => setTimeout(r, 1500))
  click(at.confirm)

  // The chart page: candles drawn in rise red or fall green somewhere on the chart.
  await until(() => {
    const file = screenshot('chart')
    const colours = x('convert', file, '-crop', '1160x300+60+120', '-fuzz', '12%', '-fill', 'black', '-opaque', '#ef232a', '-fill', 'black', '-opaque', '#14b143',
      '-fill', 'white', '+opaque', 'black', '-format', '%[fx:mean]', 'info:')
    return Number(colours) < 0.995
  }, 'the chart page with candles', 60000)

  x('xdotool', 'windowfocus', '--sync', windowId)
  click([640, 30]) // the page takes the keyboard focus
  key('b')
  await new Promise((r) => setTimeout(r, 500))
  key('2') // 75 %
  await new Promise((r) => setTimeout(r, 500))
  screenshot('chart-bought')
  const summary = async () => {
    for (let i = 0; i < 5; i++) key('Right')
    await new Promise((r) => setTimeout(r, 400))
    // The summary page opens with a blue banner across its top.
    const [r, g, b] = meanColour(screenshot('summary'), [260, 70, 760, 60])
    return b > 200 && r < 120 && g < 170
  }
  await until(summary, 'the summary page after the last bar', 90000)
})

const windowNamed = (name) => {
  try {
    return x('xdotool', 'search', '--name', `^${name}$`).split('\n')[0]
  } catch {
    return undefined // no such window yet
  }
}

// After the run above: its record is in the window's own book.
test('the records export as CSV through the native save dialog, and the file lands', { skip: NO_DISPLAY }, async () => {
  // Back in the window's history (Alt+Left, the shell's back key) to the home page.
  x('xdotool', 'windowfocus', '--sync', windowId)
  for (let i = 0; i < 4; i++) {
    key('alt+Left')
    await new Promise((r) => setTimeout(r, 800))
  }
  screenshot('home-again')
  click(at.recordsTile)
  // The page may paint late on a busy machine: "导出CSV" is tapped until the dialog shows.
  const dialog = await until(async () => {
    screenshot('records')
    click(at.exportCsv)
    await new Promise((r) => setTimeout(r, 3000))
    return windowNamed('另存为')
  }, 'the native save dialog', 90000)
  screenshot('save-dialog')
  const folder = join(home, 'chosen')
  mkdirSync(folder)
  const target = join(folder, 'records.csv')
  x('xdotool', 'windowfocus', '--sync', dialog)
  // The name field has the focus with the suggested name; a whole path replaces it.
  key('ctrl+a')
  x('xdotool', 'type', '--delay', '30', target)
  key('Return')

  await until(() => existsSync(target), 'the saved file', 30000)
  const bytes = await until(() => {
    const read = readFileSync(target)
    return read.length > 3 && read
  }, 'the whole file')
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'UTF-8 with BOM')
  assert.ok(bytes.toString('utf8').split('\n').length >= 2, 'a header and the run')
})
