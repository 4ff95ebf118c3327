// A whole training run as a trader makes it, driven by what the pages show: log in, random mode,
// goals, chart, buy 50 %, step, sell 100 %, step to the end; the summary judges the run, the
// record reaches the service, and a restart replays the same window. Again in landscape. When the
// session ends and someone else signs up, the runs stay with their own account.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { artifactPath, heldLots, logIn, openClientPage, readClientStorage, serviceBook, startStack, tradeOnSomeBar, until } from './harness.mjs'

let stack, serve, browser, page
const account = { name: `run${Date.now() % 1_000_000}`, password: 'secret-pass-1', nickname: '复盘交易员' }

before(async () => {
  stack = await startStack()
  ;({ serve, browser } = stack)
  page = await openClientPage(browser, serve)
  await logIn(page, serve, account, 'signup')
})

after(() => stack?.stop())

const onSummary = () => page.url().includes('#/pages/summary/summary')
const chartQuery = () => Object.fromEntries(new URLSearchParams(new URL(page.url()).hash.split('?')[1]))

async function startRandomRun(layout) {
  await page.getByRole('button', { name: '首页' }).click()
  await page.getByText('随机训练', { exact: true }).click()
  await page.getByRole('button', { name: /一键随机训练/ }).click()
  await page.getByRole('dialog', { name: '设置训练目标' }).getByRole('button', { name: '开始训练' }).click()
  await page.waitForURL(new RegExp(`#/pages/chart/${layout}\\?`))
  await page.getByText(/^进度 1\/\d+$/).waitFor()
  await page.getByText('数据加载中...').waitFor({ state: 'detached' })
}

async function tradeAndFinish(step, layout) {
  await tradeOnSomeBar(page, step, '买入', '50%', async () => (await heldLots(page)) > 0)
  await step.click()
  await tradeOnSomeBar(page, step, '卖出', '100%', async () => (await heldLots(page)) === 0)
  await page.screenshot({ path: artifactPath(`run-chart-${layout}.png`) })
  await until(async () => {
    if (!onSummary()) await step.click({ timeout: 2000 }).catch(() => {})
    return onSummary()
  }, 'the summary page', 90000)
}

test('portrait: a random run from the home page to the summary, on the service, and restarted', async () => {
  await startRandomRun('portrait')
  const window = chartQuery()
  assert.match(window.startDate, /^\d{8}$/)
  assert.ok(window.startDate >= '20060101', 'never before 2006')
  await tradeAndFinish(page.getByRole('button', { name: /天剩余/ }), 'portrait')

  await page.getByText('核心表现指标').waitFor()
  for (const text of ['累计收益率', '交易胜率', '最大回撤', '目标达成', '实际值 vs 目标值']) await page.getByText(text).first().waitFor()
  await page.screenshot({ path: artifactPath('run-summary.png'), fullPage: true })

  const last = await readClientStorage(page, 'results')
  assert.equal(last.stockCode, window.stockCode)
  assert.equal(last.tradeCount, 2)
  assert.equal(last.selectedTargets.length, 4)
  const book = await readClientStorage(page, 'allResults')
  assert.ok(Object.values(book).flat().some((r) => r.session_id === last.session_id), 'filed in the record book')
  await until(async () => Object.values(await serviceBook(page)).flat().some((r) => r.session_id === last.session_id),
    'the record on the service (uploaded 3 s after the change)', 15000)
  const user = await readClientStorage(page, 'userInfo')
  assert.equal(user.trainCount, 1)

  await page.getByRole('button', { name: '复盘' }).click()
  await page.waitForURL(/#\/pages\/r\/records\/records/)
  await page.getByRole('button', { name: '返回', exact: true }).click()
  await page.getByRole('button', { name: '再次训练' }).click()
  await page.waitForURL(/#\/pages\/chart\/portrait\?/)
  await page.getByRole('button', { name: /重新\s*开始/ }).click()
  await page.getByText(/^进度 1\/\d+$/).waitFor()
  assert.deepEqual(chartQuery(), window, 'the restart replays the same window')
  assert.equal(await page.getByText('交易记录（共0次）').count(), 1)
})

test('landscape: the orientation chosen in the settings opens the landscape chart page', async () => {
  await page.getByRole('button', { name: '首页' }).click().catch(() => {})
  await page.goto(`${serve.origin}/index.html#/pages/my/my`)
  await page.reload()
  await page.getByText('训练设置').click()
  await page.getByRole('button', { name: '横屏' }).click()
  await page.getByRole('button', { name: '保存设置' }).click()
  await page.getByText('设置保存成功').waitFor()
  await page.getByRole('button', { name: '返回', exact: true }).click()
  await page.getByRole('button', { name: '首页' }).click()
  await startRandomRun('landscape')
  await tradeAndFinish(page.getByRole('button', { name: /剩余/ }), 'landscape')
  await page.getByText('核心表现指标').waitFor()
  const user = await readClientStorage(page, 'userInfo')
  assert.equal(user.trainCount, 2)
})

test('records stay with the account that made them when its session ends and another signs up', async () => {
  const runner = await readClientStorage(page, 'userInfo')
  const own = Object.values(await readClientStorage(page, 'allResults')).flat().map((r) => r.session_id)
  assert.equal(own.length, 2)

  // The service stops accepting the runner's session (as when it expires).
  await page.evaluate(() => {
    const user = JSON.parse(localStorage.getItem('userInfo'))
    localStorage.setItem('userInfo', JSON.stringify({ ...user, session_token: 'expired' }))
  })
  await page.goto(`${serve.origin}/index.html#/pages/index/index`)
  await page.reload()
  await page.getByText('登录已过期，请重新登录').waitFor()
  await page.getByRole('button', { name: '微信登录' }).first().waitFor()
  assert.equal(await readClientStorage(page, 'allResults'), '', 'the book leaves with its account')
  const waiting = (await readClientStorage(page, 'uploadQueue'))[runner.openid] ?? []
  assert.ok(waiting.length > 0, 'the runner’s records wait for the runner')

  const other = { name: `oth${Date.now() % 1_000_000}`, password: 'secret-pass-2', nickname: '隔壁交易员' }
  await logIn(page, serve, other, 'signup')
  await until(async () => typeof (await readClientStorage(page, 'allResults')) === 'object', 'the new user’s book read back')
  await new Promise((resolveWait) => setTimeout(resolveWait, 4000)) // past the delayed book upload
  const foreign = (book) => Object.values(book).flat().filter((r) => own.includes(r.session_id) || r.openid === runner.openid)
  assert.deepEqual(foreign(await serviceBook(page)), [], 'nothing of the runner on the other account')
  assert.deepEqual(foreign(await readClientStorage(page, 'allResults')), [])
  assert.ok(((await readClientStorage(page, 'uploadQueue'))[runner.openid] ?? []).length > 0, 'still waiting for the runner')

  await page.getByRole('button', { name: '我的' }).click()
  await page.getByRole('button', { name: '退出登录' }).click()
  await page.getByText('已退出登录').waitFor()
  await logIn(page, serve, account, 'signin')
  await until(async () => {
    const back = Object.values(await serviceBook(page)).flat().map((r) => r.session_id)
    return own.every((id) => back.includes(id))
  }, 'the runner’s records on the runner’s book', 15000)
  assert.equal((await readClientStorage(page, 'uploadQueue'))[runner.openid], undefined, 'the queue drained')
})
