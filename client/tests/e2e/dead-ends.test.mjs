// Every page has a way back: a battle code opens its page once, pages that draw their own top area
// have a back control, the login page leads back to the program, and the page shown follows the
// browser's address (back, forward, an edited hash).
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { openClientPage, readClientStorage, startStack } from './harness.mjs'

let stack

before(async () => {
  stack = await startStack()
})

after(() => stack?.stop())

const home = () => `${stack.serve.origin}/index.html`
const route = (page) => new URL(page.url()).hash.replace(/^#/, '').split('?')[0]

test('a battle code in the start address opens the matching page once, with a way back', async () => {
  const page = await openClientPage(stack.browser, stack.serve)
  await page.goto(`${home()}?battle_code=lk3j2-ab12c#/pages/index/index`)
  await page.waitForURL(/#\/pages\/p\/prematch\/prematch\?mode=invite&code=lk3j2-ab12c$/)
  assert.equal(await readClientStorage(page, 'pendingBattleCode'), '')
  assert.doesNotMatch(page.url(), /battle_code/)
  // Signed out, the matching page asks for a login; declining leads back.
  await page.getByRole('dialog', { name: '提示' }).getByRole('button', { name: '暂不登录' }).click()
  await page.getByRole('dialog', { name: '无法开始匹配' }).getByRole('button', { name: '知道了' }).click()
  await page.waitForURL(/#\/pages\/index\/index$/)
  await page.getByText('精选训练', { exact: true }).waitFor()

  // The next start of the program opens the home page.
  await page.goto(`${home()}#/pages/index/index`)
  await page.reload()
  await page.getByText('精选训练', { exact: true }).waitFor()
  assert.equal(route(page), '/pages/index/index')
  await page.context().close()
})

test('pages that draw their own top area have a way back', async () => {
  const page = await openClientPage(stack.browser, stack.serve)
  const tapBack = () => page.getByRole('button', { name: '返回', exact: true }).click()
  // A race page opened without its room says so and leads back by itself.
  const ownWayBack = async () => {}
  for (const [target, leave] of [
    ['pages/race/battle/battle', ownWayBack],
    ['pages/race/result/result', tapBack],
    ['pages/mullogin/mullogin', tapBack],
  ]) {
    // Opened from the home page: back returns there.
    await page.goto(`${home()}#/pages/index/index`)
    await page.reload()
    await page.getByText('精选训练', { exact: true }).waitFor()
    await page.evaluate((r) => (location.hash = `/${r}`), target)
    await leave()
    await page.waitForURL(/#\/pages\/index\/index$/)
    // Opened as the first page: back leads home.
    await page.goto(`${home()}#/${target}`)
    await page.reload()
    await leave()
    await page.waitForURL(/#\/pages\/index\/index$/)
    await page.getByText('精选训练', { exact: true }).waitFor()
  }
  await page.context().close()
})

test('the login page leads back to the program without signing in', async () => {
  const page = await openClientPage(stack.browser, stack.serve)
  await page.getByRole('button', { name: '微信登录' }).first().click()
  await page.getByText('我已阅读并同意').click()
  await page.getByRole('button', { name: '微信扫码登录' }).click()
  await page.waitForURL(/127\.0\.0\.1:8780\/login/)
  await page.getByRole('link', { name: '← 返回训练营' }).click()
  await page.waitForURL(new RegExp(`^${stack.serve.origin}/index\\.html#/pages/index/index$`))
  await page.getByRole('button', { name: '微信登录' }).first().waitFor()
  assert.equal(await readClientStorage(page, 'userInfo').then((u) => u?.openid ?? ''), '')
  await page.context().close()
})

test('the page shown follows the address: back, forward and an edited hash', async () => {
  const page = await openClientPage(stack.browser, stack.serve)
  await page.getByText('精选训练', { exact: true }).click()
  await page.getByPlaceholder('输入代码/名称搜索').waitFor()
  await page.goBack()
  await page.getByText('强势训练', { exact: true }).waitFor()
  assert.equal(route(page), '/pages/index/index')
  await page.goForward()
  await page.getByPlaceholder('输入代码/名称搜索').waitFor()
  assert.equal(route(page), '/pages/train/free/free')
  // The page's own back control takes the browser back as well.
  await page.getByRole('button', { name: '返回', exact: true }).click()
  await page.getByText('强势训练', { exact: true }).waitFor()
  await page.evaluate(() => (location.hash = '/pages/train/random/random'))
  await page.getByText('一键随机训练').waitFor()
  await page.goBack()
  await page.getByText('强势训练', { exact: true }).waitFor()
  assert.equal(route(page), '/pages/index/index')
  await page.context().close()
})

test('a fresh profile loads without a missing icon and keeps a tapped slogan', async () => {
  const missing = []
  const context = await stack.browser.newContext()
  context.on('response', (response) => response.status() === 404 && missing.push(response.url()))
  await context.addInitScript(stack.serve.bridgeScript)
  const page = await context.newPage()
  await page.goto(`${home()}#/pages/my/my`)
  await page.getByText('熟能生巧').waitFor()
  await page.getByText('熟能生巧').click()
  await page.getByText('投资有风险，入市需谨慎').waitFor()
  await page.reload()
  await page.getByText('投资有风险，入市需谨慎').waitFor()
  assert.deepEqual(missing, [])
  await context.close()
})
