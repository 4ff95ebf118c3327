// The camp hub on the real service: a new user opens a camp, the initialisation stores the plans
// on the service, and the hub shows day 1 from them; the guide explains the patterns; the history
// page lists no camp while the first one runs, and lists it once its week has passed.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { spawnSync } from 'node:child_process'
import { join } from 'node:path'
import { artifactPath, campCall, openRoute, startSignedUp, until } from './harness.mjs'

let stack, serve, page
const stamp = Date.now() % 1_000_000
const account = { name: `camp${stamp}`, password: 'secret-pass-1', nickname: '特训学员' }

before(async () => {
  stack = await startSignedUp(account)
  ;({ serve, page } = stack)
})

after(() => stack?.stop())

test('opening a camp from the hub stores seven plans and shows day 1', async () => {
  await page.getByRole('button', { name: '特训', exact: true }).click()
  await page.getByText('7天K线形态特训营').waitFor()
  await page.getByText('💡 什么是7天特训营？').waitFor()
  await page.getByTestId('start-camp').click()
  await page.getByRole('button', { name: '立即开始' }).click()
  const dialog = page.getByRole('dialog', { name: '欢迎加入7天特训营' })
  await dialog.getByText('初始化完成！点击开始您的特训之旅').waitFor({ timeout: 30000 })
  await dialog.getByRole('button', { name: '立即开始' }).click()
  await dialog.waitFor({ state: 'detached' })

  await page.getByText('🔥 特训营进行中').waitFor()
  assert.equal(await page.getByTestId('camp-day').innerText(), '第 1 天 / 共 7 天')
  const plan = page.getByTestId('today-plan')
  await plan.getByText('形态识别入门 - 反转形态').waitFor()
  // A new user has no record book: the default baseline is a beginner's, targets times 0.9.
  await plan.getByText('63%').waitFor()
  await page.screenshot({ path: artifactPath('camp-hub-day1.png'), fullPage: true })

  const status = await campCall(page, 'camp_status', {})
  assert.equal(status.code, 0)
  assert.equal(status.data.status, 'active')
  assert.equal(status.data.trainingPlans.length, 7)
  assert.equal(status.data.initialAnalysis.userLevel, 'beginner')
  assert.equal(status.data.trainingPlans[0].passingScore, 63)

  // Shown again, the hub reads the plans back from the service.
  await openRoute(page, serve, 'pages/instructor/instructor')
  await page.getByTestId('today-plan').getByText('形态识别入门 - 反转形态').waitFor()
  await page.getByRole('button', { name: '训练进度' }).click()
  const rows = page.getByTestId('progress-row')
  await until(async () => (await rows.count()) === 7, 'seven progress rows')
  assert.match(await rows.first().innerText(), /形态识别入门 - 反转形态[\s\S]*⏳ 待开始/)
  assert.equal(await page.getByRole('button', { name: '查看报告' }).count(), 0)

  await page.getByRole('button', { name: '今日训练' }).click()
  await page.getByTestId('start-today').click()
  await page.waitForURL(/#\/pages\/instructor\/camp\/training\/training\?/)
  const query = new URLSearchParams(page.url().split('?')[1])
  assert.equal(query.get('sessionId'), status.data.sessionId)
  assert.deepEqual([query.get('dayNumber'), query.get('trainingMode'), query.get('difficulty')], ['1', 'recognition', 'easy'])
})

test('the guide explains the chosen pattern and returns to the camp', async () => {
  await openRoute(page, serve, 'pages/instructor/instructor')
  await page.getByRole('button', { name: '📖 训练说明' }).click()
  await page.waitForURL(/#\/pages\/instructor\/camp\/guide\/guide/)
  await page.getByText('等级划分：白金(≥80分)、金牌(60-79分)、银牌(40-59分)、铜牌(40分以下)').waitFor()
  await page.getByRole('button', { name: '形态解析' }).click()
  const explanation = page.getByTestId('pattern-explanation')
  await explanation.getByText(/第三根阳线的收盘价深入第一根阴线实体的一半以上/).waitFor()
  await page.getByRole('button', { name: '十字星' }).click()
  await explanation.getByText(/开盘价与收盘价相同或非常接近/).waitFor()
  await page.getByRole('button', { name: '返回特训营' }).click()
  await page.waitForURL(/#\/pages\/instructor\/instructor/)
})

test('the history page lists no camp while the first one runs and leads back to the hub', async () => {
  await openRoute(page, serve, 'pages/instructor/camp/camp_history/camp_history')
  await page.getByText('您还没有参加过任何特训营').waitFor()
  const history = await campCall(page, 'get_history_camps', {})
  assert.deepEqual([history.code, history.data], [0, []])
  await page.getByRole('button', { name: '开始第一个特训营' }).click()
  await page.waitForURL(/#\/pages\/instructor\/instructor/)
  await page.getByText('🔥 特训营进行中').waitFor()
})

// The China calendar date `days` before today, as the service stores camp start dates.
function chinaDateBefore(days) {
  const date = new Date(Date.now() + 8 * 3600_000 - days * 86400_000)
  return Number(date.toISOString().slice(0, 10).replaceAll('-', ''))
}

test('a camp whose week has passed unfinished is listed with its daily and final reports', async () => {
  // Nothing in the client can move the calendar: the camp's start goes back ten days in the store.
  const moved = spawnSync('sqlite3', ['-cmd', '.timeout 10000', join(stack.service.dir, 'service.db'), `UPDATE camps SET start_date = ${chinaDateBefore(10)}`], {
    encoding: 'utf8',
  })
  assert.equal(moved.status, 0, moved.stderr)
  const status = await campCall(page, 'camp_status', {})
  assert.equal(status.data.status, 'expired')

  await openRoute(page, serve, 'pages/instructor/camp/camp_history/camp_history')
  const camp = page.getByTestId('history-camp')
  await camp.waitFor()
  assert.equal(await camp.count(), 1)
  await camp.getByText('第1期特训营').waitFor()
  await camp.getByText(`ID: ${status.data.sessionId}`).waitFor()
  await page.getByText('共 1 期特训营 · 继续努力提升交易技能').waitFor()
  await page.screenshot({ path: artifactPath('camp-history.png'), fullPage: true })

  await camp.getByRole('button', { name: '📅 查看每日报告' }).click()
  await page.getByText('第1期特训营 · 每日报告').waitFor()
  await page.getByRole('button', { name: /第3天\s*预测训练/ }).click()
  await page.waitForURL(/#\/pages\/instructor\/camp\/evaluation\/evaluation\?/)
  const query = new URLSearchParams(page.url().split('?')[1])
  assert.deepEqual([query.get('sessionId'), query.get('dayNumber'), query.get('type')], [status.data.sessionId, '3', 'daily'])

  // With the week gone the hub offers a new camp again.
  await openRoute(page, serve, 'pages/instructor/instructor')
  await page.getByTestId('start-camp').waitFor()
})
