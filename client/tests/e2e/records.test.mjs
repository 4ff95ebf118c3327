// The records page over a stored book of 23 runs: paging, sorting, the date filter with its
// period tiles, the reset, a run's review and the period report's refusal and hand-over.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { artifactPath, openClientPage, readClientStorage, startStack, until, writeClientDatabase } from './harness.mjs'

let stack, page

// One run a day, 1 to 23 January 2024; the returns are -11 … 11 in a shuffled order.
const day = (i) => `202401${String(i).padStart(2, '0')}`
const returnOf = (i) => ((i * 7) % 23) - 11
const book = Object.fromEntries(
  Array.from({ length: 23 }, (_, k) => {
    const i = k + 1
    const record = {
      selectedTargets: '', session_id: `1704000000-r${String(i).padStart(4, '0')}`, openid: '', newstartDate: '20230101',
      startDate: '20230301', endDate: '20230401', stockName: `股票${i}`, stockCode: '000001.SZ', totalReturnRate: returnOf(i),
      netAssetValue: '100000.00', totalInvestment: 100000, winRate: '50.00', profitLossRatio: '1.00', tradeCount: 2,
      trainingDays: 20, maxDrawdown: String(i / 2), priceChange: '1.00', priceAmplitude: '2.00', transactions: [],
    }
    return [day(i), [record]]
  }),
)

before(async () => {
  stack = await startStack()
  page = await openClientPage(stack.browser, stack.serve)
  await writeClientDatabase(page, 'allResults', book)
})

after(() => stack?.stop())

async function openRecords() {
  await page.goto(`${stack.serve.origin}/index.html#/pages/r/records/records`)
  await page.reload()
  await page.getByText('📊 训练记录看板').waitFor()
}

const pageNumber = () => page.locator('.page-number').innerText()
const column = (n) => page.locator(`tbody tr td:nth-child(${n})`).allInnerTexts()
const header = (title) => page.locator('th', { hasText: title })

async function pick(label, [year, month, dayOfMonth]) {
  await page.getByRole('button', { name: label }).click()
  const picker = page.getByRole('dialog', { name: '选择日期' })
  await picker.getByLabel('年').selectOption(String(year))
  await picker.getByLabel('月').selectOption(String(month))
  await picker.getByLabel('日').selectOption(String(dayOfMonth))
  await picker.getByRole('button', { name: '确定' }).click()
}

test('23 runs page by ten, newest first, and sort by a header without leaving the page', async () => {
  await openRecords()
  assert.equal(await pageNumber(), '1/3')
  assert.deepEqual((await column(1)).slice(0, 3), ['23', '22', '21'])
  assert.equal(await header('序号').locator('.mark').innerText(), '↓')
  assert.ok(await page.getByRole('button', { name: '‹ 上一页' }).isDisabled())
  await page.getByRole('button', { name: '下一页 ›' }).click()
  assert.equal(await pageNumber(), '2/3')
  await page.getByRole('button', { name: '下一页 ›' }).click()
  assert.equal(await pageNumber(), '3/3')
  assert.deepEqual(await column(1), ['3', '2', '1'])
  assert.ok(await page.getByRole('button', { name: '下一页 ›' }).isDisabled())

  await header('收益率').click()
  assert.equal(await pageNumber(), '3/3')
  assert.deepEqual(await column(4), ['9%', '10%', '11%'])
  assert.equal(await header('收益率').locator('.mark').innerText(), '↑')
  assert.equal(await header('序号').locator('.mark').innerText(), '⇅')
  await header('收益率').click()
  assert.deepEqual(await column(4), ['-9%', '-10%', '-11%'])
  assert.equal(await header('收益率').locator('.mark').innerText(), '↓')
  await page.screenshot({ path: artifactPath('records-sorted.png'), fullPage: true })
})

test('the period report is refused until both dates are filtered', async () => {
  await openRecords()
  await page.locator('.report').click()
  const dialog = page.getByRole('dialog', { name: '🚫温馨提示' })
  await dialog.getByText('请先选择时间，点筛选，再查看').waitFor()
  await dialog.getByRole('button', { name: '知道了' }).click()
  await dialog.waitFor({ state: 'detached' })
  assert.match(page.url(), /#\/pages\/r\/records\/records$/)
})

test('a filter by both dates shows its runs and period tiles, hands the prompt on, and resets', async () => {
  await openRecords()
  const tiles = () => page.locator('.tile').evaluateAll((all) => all.map((t) => `${t.querySelector('.label').textContent} ${t.querySelector('.value').textContent}`))
  assert.deepEqual(await tiles(), ['总次数 0', '总收益 0%', '平均收益 0%', '胜率 0%', '最大回撤 0%', '盈亏比 -'])

  await pick('开始日期', [2024, 1, 5])
  await pick('结束日期', [2024, 1, 9])
  await page.getByRole('button', { name: '筛选', exact: true }).click()
  // 5 to 9 January return 1, 8, -8, -1 and 6; the drawdowns grow by day to 4.5.
  assert.deepEqual(await tiles(), ['总次数 5', '总收益 6%', '平均收益 1.2%', '胜率 60%', '最大回撤 4.5%', '盈亏比 1.67'])
  assert.equal(await pageNumber(), '1/1')
  assert.deepEqual((await column(2)).sort(), [5, 6, 7, 8, 9].map(day))
  await page.screenshot({ path: artifactPath('records-filtered.png'), fullPage: true })

  await page.locator('.report').click()
  await page.waitForURL(/#\/pages\/r\/mul_report\/mul_report\?/)
  const query = new URLSearchParams(new URL(page.url()).hash.split('?')[1])
  assert.match(query.get('session_id'), /^\d+-[0-9a-z]{5}$/)
  assert.equal(query.get('report_url'), '')
  assert.equal(query.get('productId'), '2')
  assert.ok(query.get('question').includes(`- 报告编号：${query.get('session_id')}\n`))
  assert.ok(query.get('question').includes('- 训练周期：2024-01-05 至 2024-01-09\n'))
  assert.ok(query.get('question').includes('• 盈亏比：1.67\n'))

  // Nobody is signed in here: declining the hub's sign-in leads back with nothing left over the list.
  await page.getByRole('dialog', { name: '请先登录' }).getByRole('button', { name: '暂不登录' }).click()
  await page.getByText('📊 训练记录看板').waitFor()
  assert.equal(await page.locator('.mask').count(), 0)
  await page.getByRole('button', { name: '重置' }).click()
  await page.getByRole('status').getByText('已重置筛选条件').waitFor()
  assert.equal(await pageNumber(), '1/3')
  assert.match(await page.getByRole('button', { name: '开始日期' }).innerText(), /请选择/)
  assert.equal((await tiles()).at(-1), '盈亏比 -')
})

test('复盘 keeps the run as the selected result and opens its review', async () => {
  await openRecords()
  await page.locator('tbody tr', { hasText: '股票23' }).getByRole('button', { name: '复盘' }).click()
  await page.waitForURL(/#\/pages\/r\/review\/review$/)
  const selected = await until(() => readClientStorage(page, 'selectedResult'), 'the selected result')
  assert.equal(selected.session_id, book[day(23)][0].session_id)
  assert.equal(selected.stockName, '股票23')
})
