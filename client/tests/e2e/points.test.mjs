// Points on the real service: the daily sign-in raises the total once; a friend invited by link
// brings both rewards after the friend's first training; the invite QR picture saves through the
// shell's bridge.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { artifactPath, logIn, openClientPage, readClientStorage, serviceBook, startStack, until } from './harness.mjs'

let stack, serve, browser, page
const stamp = Date.now() % 1_000_000
const inviter = { name: `inv${stamp}`, password: 'secret-pass-1', nickname: '邀请人' }
const friend = { name: `frd${stamp}`, password: 'secret-pass-2', nickname: '<b>新来的</b>' }

before(async () => {
  stack = await startStack()
  ;({ serve, browser } = stack)
  page = await openClientPage(browser, serve)
  await logIn(page, serve, inviter, 'signup')
})

after(() => stack?.stop())

async function open(p, route) {
  await p.goto(`${serve.origin}/index.html#${route}`)
  await p.reload()
}

async function myTotal(p) {
  await open(p, '/pages/my/my')
  const value = p.locator('.point-value')
  await value.waitFor()
  return value
}

test('signing in raises the total by 10 once, in the centre, the history and the "my" page', async () => {
  assert.equal(await (await myTotal(page)).innerText(), '0')
  await page.getByText('积分中心').click()
  await page.waitForURL(/#\/pages\/points\/center\/center/)
  const balance = page.locator('[data-test=balance]')
  await page.getByText('签到得10积分').waitFor()
  await page.getByText('立即签到').click()
  await page.getByText('签到成功，获得10积分').waitFor()
  await until(async () => (await balance.innerText()) === '10', 'the balance of 10')
  await page.getByText('今日已签到').first().waitFor()
  await page.getByText('明天再来吧').click()
  await until(async () => (await page.getByText('今日已签到', { exact: true }).count()) === 2, 'the toast beside the card’s own text')
  assert.equal(await balance.innerText(), '10')
  await page.screenshot({ path: artifactPath('points-centre.png'), fullPage: true })

  await page.getByText('积分明细').click()
  await page.waitForURL(/#\/pages\/points\/p_history\/p_history/)
  await page.locator('[data-test=row]').first().waitFor()
  assert.equal(await page.locator('[data-test=row]').count(), 1)
  assert.deepEqual((await page.locator('[data-test=row] td').allInnerTexts()).slice(2, 5), ['签到', '+10', '每日签到'])
  assert.equal(await page.locator('[data-test=earned]').innerText(), '+10')
  assert.equal(await page.locator('[data-test=spent]').innerText(), '-0')
  await page.getByRole('button', { name: '使用' }).click()
  await page.getByText('该筛选条件下无记录').waitFor()

  await until(async () => (await (await myTotal(page)).innerText()) === '10', 'the "my" page total')
})

async function runOnce(p) {
  await p.getByRole('button', { name: '首页' }).click()
  await p.getByText('随机训练', { exact: true }).click()
  await p.getByRole('button', { name: /一键随机训练/ }).click()
  await p.getByRole('dialog', { name: '设置训练目标' }).getByRole('button', { name: '开始训练' }).click()
  await p.waitForURL(/#\/pages\/chart\/portrait\?/)
  await p.getByText('数据加载中...').waitFor({ state: 'detached' })
  const step = p.getByRole('button', { name: /天剩余/ })
  const onSummary = () => p.url().includes('#/pages/summary/summary')
  await until(async () => {
    if (!onSummary()) await step.click({ timeout: 2000 }).catch(() => {})
    return onSummary()
  }, 'the summary page', 120000)
}

test('a friend invited by link brings +100 and +20 after the first training, and the QR saves', async () => {
  await open(page, '/pages/points/invite_friend/invite_friend')
  const idText = page.locator('[data-test=invite-id]')
  const user = await readClientStorage(page, 'userInfo')
  await until(async () => (await idText.innerText()) === user.userid, 'the invite ID')
  const qr = page.locator('[data-test=qr]')
  await until(() => qr.evaluate((img) => img.complete && img.naturalWidth > 0), 'the QR picture')
  await page.getByRole('button', { name: '📥 保存图片' }).click()
  await until(() => readdirSync(serve.saveDir).some((name) => name.endsWith('.png')), 'the saved QR picture')
  const saved = readdirSync(serve.saveDir).find((name) => name.endsWith('.png'))
  assert.match(saved, /^澄岳训练营邀请二维码_\d+\.png$/)
  assert.deepEqual([...readFileSync(join(serve.saveDir, saved)).subarray(1, 4)], [0x50, 0x4e, 0x47])

  const link = `${serve.origin}/index.html#/pages/points/invite_friend/invite_friend?invite_code=${user.userid}`
  const friendPage = await openClientPage(browser, serve)
  await logIn(friendPage, serve, friend, 'signup')
  await friendPage.goto(link)
  await friendPage.reload()
  await friendPage.getByText('已通过邀请进入，双方完成首训得积分').waitFor()

  await open(page, '/pages/points/invite_friend/invite_friend')
  await page.locator('[data-test=friend]').waitFor()
  // The nickname is shown as text, never as markup.
  assert.equal(await page.locator('.friend-name').innerText(), '<b>新来的</b>')
  assert.equal(await page.locator('[data-test=friend]').getByText('待训练激活').count(), 1)
  assert.equal(await page.locator('[data-test=invited]').innerText(), '1')
  assert.equal(await page.locator('[data-test=settled]').innerText(), '0')

  await runOnce(friendPage)
  await until(async () => Object.values(await serviceBook(friendPage)).flat().length > 0, 'the run on the service', 20000)
  await until(async () => (await (await myTotal(friendPage)).innerText()) === '20', 'the friend’s +20', 20000)

  await open(page, '/pages/points/invite_friend/invite_friend')
  await until(async () => (await page.locator('[data-test=settled]').innerText()) === '1', 'the settled invite')
  assert.equal(await page.locator('[data-test=reward-total]').innerText(), '+100')
  assert.equal(await page.locator('[data-test=friend]').getByText('已结算 +100').count(), 1)
  await page.screenshot({ path: artifactPath('points-invite.png'), fullPage: true })
  // The page shows 0 until the service's total has come.
  const total = await myTotal(page)
  await until(async () => (await total.innerText()) === '110', 'the inviter’s 10 + 100', 20000)
  await friendPage.context().close()
})
