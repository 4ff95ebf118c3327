// The real program in its real window (run under Xvfb): a trader signs up through the service's
// login page, plays a short training run with the mouse and the keyboard, opens the run's report
// and saves it as a PDF through the window's native save dialog, then exports the records as CSV
// the same way. Where to click is measured on the same client in Chromium at the window's size;
// the real window is then driven with xdotool and checked with screenshots.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync, mkdirSync, readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { launchBrowser, openClientPage, openRoute, pdfText, startServe, startService, until, writeClientDatabase } from '../e2e/harness.mjs'
import { centre, colourShare, isBlue, key, meanColour, NO_DISPLAY, pause, startWindow, type } from './window-driver.mjs'

const PASSWORD = 'secret-pass-1'
let service, win

/** Centres of the named controls, measured in Chromium on the same client at the window's size. */
async function measure() {
  const serve = await startServe()
  const browser = await launchBrowser()
  try {
    const page = await openClientPage(browser, serve)
    // Signed up as the window will be, so that every page is measured as the window shows it.
    const loginButton = await centre(page.getByRole('button', { name: '微信登录' }).first())
    await page.getByRole('button', { name: '微信登录' }).first().click()
    const agree = await centre(page.getByText('我已阅读并同意'))
    await page.getByText('我已阅读并同意').click()
    const scanLogin = await centre(page.getByRole('button', { name: '微信扫码登录' }))
    await page.getByRole('button', { name: '微信扫码登录' }).click()
    await page.waitForURL(/127\.0\.0\.1:8780\/login/)
    const signinButton = await centre(page.locator('form').first().getByRole('button'))
    const signupName = await centre(page.locator('#signup-name'))
    await page.locator('#signup-name').fill('measurer')
    await page.locator('#signup-password').fill(PASSWORD)
    await page.locator('#signup-password').press('Enter')
    await page.waitForURL(new RegExp(`^${serve.origin}/index\\.html#/pages/index/index$`))
    await page.locator('.nickname').waitFor()

    const randomCard = await centre(page.getByText('随机训练', { exact: true }))
    const recordsTile = await centre(page.locator('.tile', { hasText: '训练次数' }))
    await page.getByText('随机训练', { exact: true }).click()
    const oneClick = await centre(page.getByRole('button', { name: /一键随机训练/ }))
    await page.getByRole('button', { name: /一键随机训练/ }).click()
    const confirm = await centre(page.getByRole('dialog', { name: '设置训练目标' }).getByRole('button', { name: '开始训练' }))

    await openRoute(page, serve, 'pages/summary/summary')
    const openReport = await centre(page.getByRole('button', { name: /查看完整分析报告/ }))
    // The hub with a known report address shows its actions at once.
    await openRoute(page, serve, 'pages/r/mul_report/mul_report?session_id=s&question=q&productId=1&report_url=http%3A%2F%2F127.0.0.1%2Fr')
    const viewReport = await centre(page.getByRole('button', { name: /立即查看/ }))
    const savePdf = await centre(page.getByRole('button', { name: /保存本地/ }))

    // The records page over a book of one run, as the window's will be after the run.
    await writeClientDatabase(page, 'allResults', { 20240105: [{ session_id: '1704000000-w0001', stockName: '股票', stockCode: '000001.SZ', totalReturnRate: 1 }] })
    await openRoute(page, serve, 'pages/r/records/records')
    const exportCsv = await centre(page.getByRole('button', { name: '导出CSV' }))
    return { loginButton, agree, scanLogin, signinButton, signupName, randomCard, recordsTile, oneClick, confirm, openReport, viewReport, savePdf, exportCsv }
  } finally {
    await browser.close()
    await serve.stop()
  }
}

let at
before(async () => {
  if (NO_DISPLAY) return
  service = await startService({ atClientAddress: true })
  at = await measure()
  win = await startWindow()
})

after(async () => {
  await win?.stop()
  await service?.stop()
})

/** Taps `control` until the page that `shown` recognises in a screenshot is there. */
async function tapUntil(control, shot, shown, what, timeoutMs = 60000) {
  await until(async () => {
    win.click(control)
    await pause(1500)
    return shown(win.screenshot(shot))
  }, what, timeoutMs)
}

const region = ([left, top], width, height) => [left - width / 2, top - height / 2, width, height]
// The home page: its blue banner beside the login button, and no back control in the nav bar.
const banner = () => [at.loginButton[0] + 120, at.loginButton[1] - 10, 200, 20]
const atHome = (file) => isBlue(meanColour(file, banner())) && colourShare(file, [13, 11, 24, 28], ['#000000', '#333333']) === 0

test('a trader signs up in the real window through the service\'s login page', { skip: NO_DISPLAY }, async () => {
  // The first paint of a cold web view is slow on a loaded machine.
  await until(() => atHome(win.screenshot('home')), 'the home page', 120000)
  // The login agreement page has its green login button.
  await tapUntil(at.loginButton, 'login-agree', (file) => colourShare(file, region(at.scanLogin, 200, 30), ['#14b143']) > 0.5, 'the agreement page')
  await pause(500)
  win.click(at.agree)
  await pause(300)
  win.click(at.scanLogin)
  // The service's login page, with its blue sign-in button.
  await until(() => isBlue(meanColour(win.screenshot('login-page'), region(at.signinButton, 200, 16))), 'the login page', 30000)
  await pause(1000)
  win.click(at.signupName)
  type('trader1')
  key('Tab')
  type(PASSWORD)
  key('Return')
  // Back on the home page, signed in: the white login button has given way to the nickname.
  await until(() => {
    const file = win.screenshot('signed-in')
    return atHome(file) && colourShare(file, region(at.loginButton, 80, 24), ['#ffffff']) < 0.5
  }, 'the home page signed in', 30000)
})

const summaryBanner = [260, 70, 760, 60]

test('a short run in the real window ends on the summary page', { skip: NO_DISPLAY }, async () => {
  win.click(at.randomCard)
  await pause(1500)
  win.click(at.oneClick)
  await pause(1500)
  win.click(at.confirm)

  // The chart page: candles drawn in rise red or fall green somewhere on the chart.
  await until(() => colourShare(win.screenshot('chart'), [60, 120, 1160, 300], ['#ef232a', '#14b143']) > 0.005, 'the chart page with candles', 60000)

  win.focus()
  win.click([640, 30]) // the page takes the keyboard focus
  key('b')
  await pause(500)
  key('2') // 75 %
  await pause(500)
  win.screenshot('chart-bought')
  const summary = async () => {
    for (let i = 0; i < 5; i++) key('Right')
    await pause(400)
    // The summary page opens with a blue banner across its top.
    return isBlue(meanColour(win.screenshot('summary'), summaryBanner))
  }
  await until(summary, 'the summary page after the last bar', 90000)
})

// The report page's own blue header stands at the top of the viewer's frame.
const reportHeader = [300, 72, 600, 24]

// After the run above: the service holds its record, so it writes the report.
test('the run\'s report opens in the viewer and saves as a PDF through the native save dialog', { skip: NO_DISPLAY }, async () => {
  win.click(at.openReport)
  await until(() => !isBlue(meanColour(win.screenshot('report-hub'), summaryBanner)), 'the report hub')
  // "立即查看" is tapped until the report is written and the viewer shows it.
  await tapUntil(at.viewReport, 'report-viewer', (file) => isBlue(meanColour(file, reportHeader)), 'the report in the viewer', 120000)
  win.focus()
  key('alt+Left')
  await until(() => !isBlue(meanColour(win.screenshot('report-hub'), reportHeader)), 'the hub again')

  await win.saveDialogAfter(() => win.click(at.savePdf), 'save-pdf-dialog')
  // The dialog opens on the downloads folder with the suggested name: Return saves it there.
  key('Return')
  const saved = await until(() => readdirSync(win.downloads).find((name) => name.endsWith('.pdf')), 'the saved PDF', 30000)
  assert.match(saved, /^澄岳训练营训练报告_\d+-\w+\.pdf$/)
  const path = join(win.downloads, saved)
  assert.equal(readFileSync(path).subarray(0, 4).toString(), '%PDF')
  const text = pdfText(path)
  for (const heading of ['专业分析报告', '核心指标表现', '改进建议']) assert.ok(text.includes(heading), heading)
  assert.match(text, /-?\d+\.\d+%/, 'the run\'s figures')
})

// After the run above: its record is in the window's own book.
test('the records export as CSV through the native save dialog, and the file lands', { skip: NO_DISPLAY }, async () => {
  // Back in the window's history (Alt+Left, the shell's back key) to the home page.
  win.focus()
  await until(async () => {
    key('alt+Left')
    await pause(800)
    return atHome(win.screenshot('home-again'))
  }, 'the home page again', 30000)
  win.click(at.recordsTile)
  await win.saveDialogAfter(() => win.click(at.exportCsv), 'save-csv-dialog')
  const folder = join(win.home, 'chosen')
  mkdirSync(folder)
  const target = join(folder, 'records.csv')
  // The name field has the focus with the suggested name; a whole path replaces it.
  key('ctrl+a')
  type(target)
  key('Return')

  await until(() => existsSync(target), 'the saved file', 30000)
  const bytes = await until(() => {
    const read = readFileSync(target)
    return read.length > 3 && read
  }, 'the whole file')
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'UTF-8 with BOM')
  assert.ok(bytes.toString('utf8').split('\n').length >= 2, 'a header and the run')
})
