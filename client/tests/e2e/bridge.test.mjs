// The page bridge script in a real browser page: window.open and download links reach the shell.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { startServe, launchBrowser, until, ROOT } from './harness.mjs'

let serve, browser, page

before(async () => {
  serve = await startServe()
  browser = await launchBrowser()
  const context = await browser.newContext()
  await context.addInitScript(serve.bridgeScript)
  page = await context.newPage()
  await page.goto(`${serve.origin}/index.html`)
})

after(async () => {
  await browser?.close()
  await serve?.stop()
})

test('window.open is routed to the shell and never opens a browser window', async () => {
  const result = await page.evaluate(() => window.open('https://example.org/a?b=1&c=中'))
  assert.equal(result, null)
  await until(() => serve.log.includes('open https://example.org/a?b=1&c=中'), 'the open request')
  assert.equal(page.context().pages().length, 1)
  assert.equal(await page.evaluate(() => window.open('')), null)
})

test('a click on a download link saves the fetched bytes through the shell', async () => {
  await page.evaluate(() => {
    const a = document.createElement('a')
    a.href = '/webapp/static/icons/72x72.png'
    a.setAttribute('download', '')
    a.innerHTML = '<span id="inner">下载</span>'
    document.body.append(a)
  })
  await page.click('#inner')
  await until(() => serve.log.includes('save 72x72.png filter=PNG 文件'), 'the save request')
  const saved = join(serve.saveDir, '72x72.png')
  await until(() => { try { return readFileSync(saved).length > 0 } catch { return false } }, 'the saved file')
  assert.deepEqual(readFileSync(saved), readFileSync(join(ROOT, 'client/static/icons/72x72.png')))
  assert.match(page.url(), /\/index\.html(#.*)?$/, 'the page did not navigate away')
})

test('the script stays inert on pages of other origins', async () => {
  const other = await page.context().newPage()
  await other.goto('data:text/html,<p>x</p>')
  assert.equal(await other.evaluate(() => window.__klineShellPatched), undefined)
  await other.close()
})
