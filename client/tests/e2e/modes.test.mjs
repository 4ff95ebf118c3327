// The four training modes and the summary against the real service: each mode page settles a
// stock and a window, takes the goals and opens the chart page; the summary judges a stored run.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { artifactPath, logIn, openClientPage, readClientStorage, startStack, until, openRoute } from './harness.mjs'

let stack, serve, browser, page
const account = { name: `modes${Date.now() % 1_000_000}`, password: 'secret-pass-1', nickname: '模式测试员' }

before(async () => {
  stack = await startStack()
  ;({ serve, browser } = stack)
  page = await openClientPage(browser, serve)
  // The strong page trains signed-in users only.
  await logIn(page, serve, account, 'signup')
})

after(() => stack?.stop())

async function openMode(title) {
  await openRoute(page, serve, 'pages/index/index')
  await page.getByText(title, { exact: true }).click()
}

/** Confirms the goal modal and yields the chart page's route and query. */
async function confirmGoals() {
  const modal = page.getByRole('dialog', { name: '设置训练目标' })
  await modal.getByText('🎯 设置训练目标').waitFor()
  await modal.getByRole('button', { name: '开始训练' }).click()
  await page.waitForURL(/#\/pages\/chart\/(portrait|landscape)\?/)
  const [route, query] = new URL(page.url()).hash.slice(1).split('?')
  return { route, query: Object.fromEntries(new URLSearchParams(query)) }
}

const pad = (n) => String(n).padStart(2, '0')
const compact = (d) => `${d.getFullYear()}${pad(d.getMonth() + 1)}${pad(d.getDate())}`
function monthsMoved(date, months) {
  const d = new Date(date)
  d.setMonth(d.getMonth() + months)
  return d
}
const fromCompact = (text) => new Date(Number(text.slice(0, 4)), Number(text.slice(4, 6)) - 1, Number(text.slice(6)))

test('each mode page hands a stock, a window and the goals to the chart page', async () => {
  // Windows end on the service's last day with bars: today, or the last trading day before it.
  const { data_end: dataEnd } = await (await fetch(`${stack.service.url}stock_list.php`)).json()
  const today = fromCompact([dataEnd, compact(new Date())].sort()[0])

  await openMode('精选训练')
  await page.getByRole('button', { name: '🚀 开始训练' }).click()
  await page.getByText('请先正确填写标的代码和训练时间').waitFor()
  await page.getByPlaceholder('输入代码/名称搜索').fill('平安')
  await page.getByText('000001.SZ').click()
  assert.equal(await page.getByPlaceholder('输入代码/名称搜索').inputValue(), '平安银行 (000001.SZ)')
  await page.getByRole('button', { name: '🚀 开始训练' }).click()
  const modal = page.getByRole('dialog', { name: '设置训练目标' })
  await modal.getByRole('button', { name: '自定义' }).first().click()
  await modal.getByRole('button', { name: '开始训练' }).click()
  await page.getByText('请填写有效的自定义数值').waitFor()
  await page.getByRole('button', { name: '知道了' }).click()
  await modal.getByLabel('绝对收益自定义').pressSequentially('12a34')
  assert.equal(await modal.getByLabel('绝对收益自定义').inputValue(), '123')
  await page.screenshot({ path: artifactPath('modes-free-goals.png') })
  const free = await confirmGoals()
  assert.equal(free.route, '/pages/chart/portrait')
  assert.deepEqual(free.query, {
    stockCode: '000001.SZ', stockName: '平安银行', startDate: compact(monthsMoved(today, -1)), endDate: compact(today),
  })
  assert.deepEqual((await readClientStorage(page, 'selectedTargets')).map((g) => g.value), ['123', '5', '60', '2'])

  await openMode('自选训练')
  await page.getByText('我的自选标的（3/8）').waitFor()
  await page.getByRole('radio', { name: '最近6月' }).click()
  await page.screenshot({ path: artifactPath('modes-self.png') })
  await page.getByRole('button', { name: '🚀 开始随机训练' }).click()
  const self = await confirmGoals()
  assert.ok(['000001.SZ', '300059.SZ', '600036.SH'].includes(self.query.stockCode), self.query.stockCode)
  assert.equal(self.query.startDate, compact(monthsMoved(today, -6)))
  assert.equal(self.query.endDate, compact(today))

  await openMode('随机训练')
  await page.getByRole('radio', { name: '3个月' }).click()
  await page.getByRole('button', { name: /一键随机训练/ }).click()
  const random = await confirmGoals()
  const universe = await (await fetch(`${stack.service.url}stock_list.php`)).json()
  const stock = universe.stocks.find((s) => s.ts_code === random.query.stockCode)
  assert.equal(random.query.stockName, stock?.name)
  assert.ok(random.query.startDate >= '20060101', random.query.startDate)
  assert.ok(random.query.startDate <= compact(monthsMoved(today, -3)), random.query.startDate)
  assert.equal(random.query.endDate, compact(monthsMoved(fromCompact(random.query.startDate), 3)))

  await openMode('强势训练')
  await page.getByText('周涨幅').waitFor()
  await page.screenshot({ path: artifactPath('modes-strong.png') })
  const listed = await page.locator('table tbody tr td:nth-child(3)').allInnerTexts()
  assert.equal(listed.length, 10)
  await page.getByRole('button', { name: '🚀 开始随机训练' }).click()
  const strong = await confirmGoals()
  assert.ok(listed.includes(strong.query.stockCode), strong.query.stockCode)
  assert.equal(strong.query.startDate, compact(monthsMoved(today, -1)))
})

test('the summary shows the stored run, judges its goals and leads on', async () => {
  const record = {
    selectedTargets: [
      { title: '最大回撤', name: 'maxDrawdown', value: '5' },
      { title: '交易胜率', name: 'winRate', value: '60' },
      { title: '盈亏比', name: 'profitLossRatio', value: '2' },
    ],
    session_id: '1750000000-e2e01', openid: '', newstartDate: '20230708', startDate: '20240104', endDate: '20240205',
    stockName: '平安银行', stockCode: '000001.SZ', totalReturnRate: 12.5, netAssetValue: '112500.00', totalInvestment: 100000,
    winRate: '50.00', profitLossRatio: '全胜', tradeCount: 2, trainingDays: 22, maxDrawdown: '5.00', priceChange: '8.20',
    priceAmplitude: '15.40', transactions: [],
  }
  const before = await readClientStorage(page, 'userInfo')
  await page.evaluate((r) => localStorage.setItem('results', JSON.stringify(r)), record)
  await openRoute(page, serve, 'pages/summary/summary')
  await page.getByText('本次训练结束').waitFor()
  const figure = (label) => page.locator('.figure', { hasText: label }).locator('.value').innerText()
  assert.equal(await figure('累计收益率'), '12.50%')
  assert.equal(await figure('最大回撤'), '5.00%')
  const verdicts = await page.locator('.item').evaluateAll((items) =>
    items.map((item) => [item.querySelector('.item-title').textContent, item.querySelector('.mark').textContent, item.querySelector('.actual').textContent]),
  )
  assert.deepEqual(verdicts, [['▣最大回撤', '✓', '5.00%'], ['▣交易胜率', '✕', '50.00%'], ['▣盈亏比', '✓', '全胜']])
  await page.getByText('基础信息 （训练ID：1750000000-e2e01）').waitFor()
  assert.equal(await page.locator('dd', { hasText: '全胜' }).innerText(), '全胜')
  await page.screenshot({ path: artifactPath('summary.png'), fullPage: true })

  const after = await until(async () => {
    const user = await readClientStorage(page, 'userInfo')
    return user.trainCount === before.trainCount + 1 && user
  }, 'the wealth update')
  assert.equal(after.wealth, (Number(before.wealth) || 10) + 12500)

  await page.getByRole('button', { name: /查看完整分析报告/ }).click()
  await page.waitForURL(/#\/pages\/r\/mul_report\/mul_report\?/)
  const report = new URLSearchParams(new URL(page.url()).hash.split('?')[1])
  assert.equal(report.get('session_id'), record.session_id)
  assert.equal(report.get('productId'), '1')
  assert.match(report.get('question'), /\n- 盈亏比（目标值：2:1）\n {2}实际达成：全胜\n {2}达成状态：已达成\n/)
  await page.getByRole('button', { name: '返回', exact: true }).click()
  await page.getByRole('button', { name: '复盘' }).click()
  await page.waitForURL(/#\/pages\/r\/records\/records$/)
  // Opening the summary again for the same record does not count the run twice.
  await openRoute(page, serve, 'pages/summary/summary')
  await page.getByText('本次训练结束').waitFor()
  assert.equal((await readClientStorage(page, 'userInfo')).trainCount, after.trainCount)
})
