// The client frame against the real service: logged-out home, login through the service's login
// page, the "my" page with points and logout, and the record book following the user.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { artifactPath, logIn, openClientPage, readClientStorage, startStack, until, writeClientDatabase } from './harness.mjs'

let stack, serve, browser
const account = { name: `e2e${Date.now() % 1_000_000}`, password: 'secret-pass-1', nickname: '测试交易员' }
const record = {
  session_id: '1750000000-ab12c', startDate: '20240105', endDate: '20240610', stockName: '平安银行',
  stockCode: '000001.SZ', totalReturnRate: '12.34', transactions: [],
}

before(async () => {
  stack = await startStack()
  ;({ serve, browser } = stack)
})

after(() => stack?.stop())

const freshPage = () => openClientPage(browser, serve)

test('a new user signs up, sees the home and my pages, logs out, and gets the record book back', async () => {
  const page = await freshPage()
  await page.getByRole('button', { name: '微信登录' }).waitFor()
  assert.equal(await page.getByText('交易员 · LV').count(), 0)
  await page.getByText('训练模式').waitFor()
  await page.screenshot({ path: artifactPath('home-logged-out.png') })

  await logIn(page, serve, account, 'signup')
  await page.getByText('交易员 · LV1').waitFor()
  assert.doesNotMatch(page.url(), /code=|state=/, 'the login callback is removed from the address')
  const user = await readClientStorage(page, 'userInfo')
  assert.equal(user.nickname, account.nickname)
  assert.ok(user.openid && user.session_token)
  await until(async () => (await readClientStorage(page, 'settings')).mode === '竖屏', 'the settings after login')
  await page.screenshot({ path: artifactPath('home-logged-in.png') })

  // A record book written while logged in goes to the service with the logout.
  await writeClientDatabase(page, 'allResults', { '20240105': [record] })
  await page.reload()
  await page.getByText(account.nickname).first().waitFor()
  await page.getByRole('button', { name: '我的' }).click()
  await page.getByText('我的积分').waitFor()
  assert.equal(await page.locator('.point-value').innerText(), '0')
  await page.screenshot({ path: artifactPath('my-logged-in.png') })
  await page.getByRole('button', { name: '退出登录' }).click()
  await page.getByText('已退出登录').waitFor()
  await page.getByRole('button', { name: '微信登录' }).waitFor()
  assert.equal(await readClientStorage(page, 'allResults'), '')
  await page.context().close()

  const again = await freshPage()
  await logIn(again, serve, account, 'signin')
  await until(async () => {
    const book = await readClientStorage(again, 'allResults')
    return book && book['20240105']?.[0]?.session_id === record.session_id
  }, 'the record book read back from the service')
  await again.context().close()
})

test('a login callback with a state this client did not make is refused', async () => {
  const page = await freshPage()
  await page.goto(`${serve.origin}/index.html?code=forged&state=forged#/pages/index/index`)
  await page.getByText('登录校验失败，请重新登录').waitFor()
  assert.doesNotMatch(page.url(), /code=/)
  // The toast may come before the home page has drawn its buttons.
  const login = page.getByRole('button', { name: '微信登录' })
  await login.waitFor()
  assert.equal(await login.count(), 1)
  await page.context().close()
})
