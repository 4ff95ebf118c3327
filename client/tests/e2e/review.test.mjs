// Review, replay centre, analysis and the records export against the real service and its demo
// market: a run opened from the records page draws its marks and keeps a landscape choice; a battle
// run shows its own side while the service has no battle detail; the replay centre and the analysis
// page over no run and over one; 导出CSV saves the listed runs through the shell's save bridge.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { artifactPath, openClientPage, readClientStorage, startStack, until, writeClientDatabase } from './harness.mjs'

let stack, page
const pageErrors = []

const ymd = (date) => `${date.getFullYear()}${String(date.getMonth() + 1).padStart(2, '0')}${String(date.getDate()).padStart(2, '0')}`
const daysFrom = (date, days) => new Date(date.getTime() + days * 86_400_000)
const start = daysFrom(new Date(), -180)
const end = daysFrom(start, 40)
let tradeDays = []

const record = (fields) => ({
  selectedTargets: [
    { title: '收益率', name: 'totalReturnRate', value: '5' },
    { title: '最大回撤', name: 'maxDrawdown', value: '10' },
  ],
  session_id: '1704000000-abcde', openid: '', newstartDate: ymd(daysFrom(start, -180)), startDate: ymd(start), endDate: ymd(end),
  stockName: '平安银行', stockCode: '000001.SZ', totalReturnRate: 2.5, netAssetValue: '102500.00', totalInvestment: 100000,
  winRate: '100.00', profitLossRatio: '全胜', tradeCount: 2, trainingDays: 28, maxDrawdown: '1.20', priceChange: '3.00',
  priceAmplitude: '8.00', ...fields,
})

// Newest first, as a run stores them: a sale of all, a buy of half with its size as text, and one
// the review cannot place (an unknown action).
const trades = () => [
  { date: tradeDays[1], price: 11, shares: 100, action: '卖出', lastprice: 10, ratio: '1' },
  { date: tradeDays[0], price: 10, shares: '100', action: '买入', ratio: 0.5 },
  { date: tradeDays[0], price: 10, shares: 100, action: '持有', ratio: 1 },
]

before(async () => {
  stack = await startStack()
  const rows = await (await fetch(`${stack.service.url}stock.php?code=000001.SZ&start_date=${ymd(start)}&end_date=${ymd(end)}`)).json()
  const dates = rows.map((row) => row[1])
  tradeDays = [dates[3], dates[8]]
  page = await openClientPage(stack.browser, stack.serve)
  page.on('pageerror', (error) => pageErrors.push(error.message))
})

after(() => stack?.stop())

async function withBook(book, route) {
  await writeClientDatabase(page, 'allResults', book)
  await page.goto(`${stack.serve.origin}/index.html#${route}`)
  await page.reload()
}

const marks = () => page.getByRole('list', { name: '买卖标记' }).locator('li').allTextContents()

test('a run reviewed from the records page: its marks, figures and trades; a landscape choice survives', async () => {
  await page.evaluate(() => localStorage.setItem('settings', JSON.stringify({ mode: '横屏' })))
  await withBook({ 20240105: [record({ transactions: trades() })] }, '/pages/r/records/records')
  await page.locator('tbody').getByRole('button', { name: '复盘' }).click()
  await page.waitForURL(/#\/pages\/r\/review\/review$/)
  await until(async () => (await marks()).length === 2, 'the trade marks', 30000)
  assert.equal((await readClientStorage(page, 'settings')).mode, '竖屏', 'portrait while the review lives')
  assert.deepEqual(await marks(), [`${tradeDays[1]} S100`, `${tradeDays[0]} B50`])
  await page.getByText('我的交易记录（共2次）').waitFor()
  assert.deepEqual(await page.locator('.trades .row').first().locator('span').allInnerTexts(), [tradeDays[1], '卖出', '仓位:100%', '1手', '¥11'])
  await page.getByText('部分达标').waitFor()
  await page.getByText('10.25万').waitFor()
  assert.ok(await page.locator('#review-chart canvas').count() > 0, 'the chart is drawn')
  await page.screenshot({ path: artifactPath('review.png'), fullPage: true })

  await page.getByRole('button', { name: '周K' }).click()
  await until(async () => (await marks()).length === 2, 'the marks kept after a period switch')

  await page.getByRole('button', { name: '▶️ 查看完整分析报告' }).click()
  await page.waitForURL(/#\/pages\/r\/mul_report\/mul_report\?/)
  const query = new URLSearchParams(new URL(page.url()).hash.split('?')[1])
  assert.equal(query.get('productId'), '1')
  assert.ok(query.get('question').startsWith('训练记录ID：1704000000-abcde\n标的: 平安银行 000001.SZ\n'))
  assert.ok(query.get('question').includes('\n用户设定本次训练目标:\n- 收益率（目标值：5%）\n- 最大回撤（目标值：10%）'))
  await page.goBack()
  await page.goBack()
  await page.getByText('📊 训练记录看板').waitFor()
  assert.equal((await readClientStorage(page, 'settings')).mode, '横屏', 'the landscape choice is back')
})

test('a battle run shows its own side when the service has no battle detail', async () => {
  pageErrors.length = 0
  await withBook({ 20240105: [record({ pkid: 'pk-1', transactions: trades() })] }, '/pages/r/records/records')
  await page.locator('tbody').getByRole('button', { name: '复盘' }).click()
  await page.getByRole('button', { name: '▶️ 查看对战分析报告' }).waitFor()
  await until(async () => (await marks()).length === 2, 'the own badges', 30000)
  assert.deepEqual(await marks(), [`${tradeDays[1]} 我`, `${tradeDays[0]} 我`])
  assert.equal(await page.getByText('对战训练对比').count(), 0)
  assert.deepEqual(pageErrors, [])
})

test('a record with odd fields still shows, and no record sends the user back', async () => {
  await withBook({ 20240105: [{ session_id: 'odd', stockCode: '000001.SZ', selectedTargets: '', transactions: 'none', totalReturnRate: 'x' }] }, '/pages/r/records/records')
  await page.locator('tbody').getByRole('button', { name: '复盘' }).click()
  await page.getByText('我的交易记录（共0次）').waitFor()
  await page.getByText('无目标').waitFor()

  await page.evaluate(() => localStorage.removeItem('selectedResult'))
  await page.goto(`${stack.serve.origin}/index.html#/pages/index/index`)
  await page.reload()
  await page.getByText('累计资产').click()
  await page.getByRole('status').getByText('请选择一条记录').waitFor()
  await page.waitForURL(/#\/pages\/index\/index$/)
})

const figureTexts = () => page.locator('.figure').evaluateAll((all) => all.map((f) => `${f.querySelector('.label').textContent} ${f.querySelector('.value').textContent.trim()}`))

test('the replay centre and the analysis page over no run', async () => {
  await withBook({}, '/pages/r/replay/replay')
  await page.getByText('深度复盘中心').waitFor()
  await page.getByText('无记录').waitFor()
  assert.deepEqual(await figureTexts(), ['胜率 0.0%', '平均收益 +0.00% ↑', '平均持仓 0.0天', '最佳收益 +0.00%', '最低收益 0.00%'])
  await page.getByRole('button', { name: /训练数据/ }).click()
  await page.getByText('训练数据分析').waitFor()
  await page.getByText('0条（盈0条，亏0条）').waitFor()
  assert.equal(await page.locator('.top tbody tr').count(), 0)
})

test('the replay centre and the analysis page over one run', async () => {
  await withBook({ 20240105: [record({ totalReturnRate: -2.5, trainingDays: 12, transactions: [] })] }, '/pages/r/replay/replay')
  await page.getByText('2024-01-05').waitFor()
  assert.deepEqual(await figureTexts(), ['胜率 0.0%', '平均收益 -2.50% ↓', '平均持仓 12.0天', '最佳收益 -2.50%', '最低收益 -2.50%'])
  await page.getByRole('button', { name: /训练档案/ }).click()
  await page.getByText('📊 训练记录看板').waitFor()
  await page.goBack()
  await page.getByRole('button', { name: /训练数据/ }).click()
  await page.getByText('2024-01-05 至 2024-01-05').waitFor()
  assert.deepEqual(await page.locator('.top tbody td').allInnerTexts(), ['平安银行', '000001.SZ', '1 次', '-2.50%'])
  await until(async () => (await page.locator('#analysis-chart canvas').count()) > 0, 'the line chart')
  await page.getByRole('button', { name: '最大回撤' }).click()
  assert.equal(await page.getByRole('button', { name: '最大回撤' }).getAttribute('aria-pressed'), 'true')
  await page.screenshot({ path: artifactPath('analysis.png'), fullPage: true })
})

test('导出CSV saves the filtered runs as a UTF-8 CSV with a byte-order mark', async () => {
  const book = {
    20240105: [record({ session_id: 'r1', stockName: '=甲,乙', totalReturnRate: 3 })],
    20240106: [record({ session_id: 'r2', stockName: '丙', totalReturnRate: -1 })],
    20240301: [record({ session_id: 'r3', stockName: '丁', totalReturnRate: 7 })],
  }
  await withBook(book, '/pages/r/records/records')
  await page.getByText('📊 训练记录看板').waitFor()
  for (const [label, day] of [['开始日期', 5], ['结束日期', 6]]) {
    await page.getByRole('button', { name: label }).click()
    const picker = page.getByRole('dialog', { name: '选择日期' })
    await picker.getByLabel('年').selectOption('2024')
    await picker.getByLabel('月').selectOption('1')
    await picker.getByLabel('日').selectOption(String(day))
    await picker.getByRole('button', { name: '确定' }).click()
  }
  await page.getByRole('button', { name: '筛选', exact: true }).click()
  await page.getByRole('button', { name: '导出CSV' }).click()
  const saved = await until(() => readdirSync(stack.serve.saveDir).find((name) => name.endsWith('.csv')), 'the saved CSV')
  const bytes = readFileSync(join(stack.serve.saveDir, saved))
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf])
  const lines = bytes.toString('utf8').slice(1).trim().split('\r\n')
  assert.equal(lines.length, 3, 'the header and the two filtered runs')
  assert.match(lines[0], /^序号,日期,标的,/)
  const listed = lines.slice(1).map((line) => line.split(',').at(-1))
  assert.deepEqual(listed.sort(), ['r1', 'r2'])
  assert.ok(lines.some((line) => line.includes(`"'=甲,乙 (`)), 'the formula kept as text and the comma quoted')
})
