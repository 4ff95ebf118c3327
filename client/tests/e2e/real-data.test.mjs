// The modes and the home page on imported data that ends in the past (a small hand-written
// import ending Friday 14 January 2022): every window ends where the bars end.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { artifactPath, logIn, openClientPage, startStack, writeClientDatabase } from './harness.mjs'

const DATA_END = '20220114'
// Weekly moves in the last week: two stocks rose, one fell.
const STOCKS = [
  { code: '000001.SZ', name: '平安银行', spell: 'payh', industry: '银行', lastWeek: 1.05 },
  { code: '600036.SH', name: '招商银行', spell: 'zsyh', industry: '', lastWeek: 1.02 },
  { code: '300059.SZ', name: '东方财富', spell: 'dfcf', industry: '证券', lastWeek: 0.9 },
]

// Weekdays from June 2021 to the data's end, at 10.00 until the last week's move.
function fixture(dir) {
  const days = []
  for (const d = new Date(2021, 5, 1); d <= new Date(2022, 0, 14); d.setDate(d.getDate() + 1)) {
    if (d.getDay() === 0 || d.getDay() === 6) continue
    days.push(`${d.getFullYear()}${String(d.getMonth() + 1).padStart(2, '0')}${String(d.getDate()).padStart(2, '0')}`)
  }
  const rows = ['ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount']
  for (const stock of STOCKS) {
    for (const day of days) {
      const close = day > '20220107' ? (10 * stock.lastWeek).toFixed(2) : '10.00'
      rows.push(`${stock.code},${day},${close},${Math.max(close, 10).toFixed(2)},${Math.min(close, 10).toFixed(2)},${close},10,0,0,1000,1`)
    }
  }
  const list = ['ts_code,name,cnspell,industry', ...STOCKS.map((s) => `${s.code},${s.name},${s.spell},${s.industry}`)]
  writeFileSync(join(dir, 'stock_basic.csv'), `${list.join('\n')}\n`)
  writeFileSync(join(dir, 'daily.csv'), `${rows.join('\n')}\n`)
  return [join(dir, 'stock_basic.csv'), join(dir, 'daily.csv')]
}

let stack, page, fixtureDir
const account = { name: `real${Date.now() % 1_000_000}`, password: 'secret-pass-1', nickname: '真实数据员' }

before(async () => {
  fixtureDir = mkdtempSync(join(tmpdir(), 'real-data-'))
  stack = await startStack({ importFiles: fixture(fixtureDir) })
  page = await openClientPage(stack.browser, stack.serve)
  await logIn(page, stack.serve, account, 'signup')
})

after(async () => {
  await stack?.stop()
  rmSync(fixtureDir, { recursive: true, force: true })
})

async function openMode(title) {
  await page.goto(`${stack.serve.origin}/index.html#/pages/index/index`)
  await page.reload()
  await page.getByText(title, { exact: true }).click()
}

async function confirmGoals() {
  await page.getByRole('dialog', { name: '设置训练目标' }).getByRole('button', { name: '开始训练' }).click()
  await page.waitForURL(/#\/pages\/chart\/(portrait|landscape)\?/)
  return Object.fromEntries(new URLSearchParams(new URL(page.url()).hash.split('?')[1]))
}

/** The run opens with its bars: no low-data dialog. */
async function chartHasData() {
  await page.getByText(/^进度 1\/\d+$/).waitFor()
  await page.getByText('数据加载中...').waitFor({ state: 'detached' })
  assert.equal(await page.getByText('本次训练数据较少，返回重新开始').count(), 0)
}

test('the home page says how far the data reaches after an import, and no count of nothing', async () => {
  // Lines cached an hour ago, before the import: they no longer tell the truth.
  const before = { timestamp: Date.now() - 3_600_000, data: ['🔥 行情数据已更新至 2026-12-14'] }
  await page.evaluate((cache) => localStorage.setItem('marquee_cache', JSON.stringify(cache)), before)
  await writeClientDatabase(page, 'marquee_cache', before)
  await page.goto(`${stack.serve.origin}/index.html#/pages/index/index`)
  await page.reload()
  await page.getByText('行情数据已更新至 2022-01-14').first().waitFor()
  assert.equal(await page.getByText('行情数据已更新至 2026-12-14').count(), 0)
  assert.equal(await page.getByText(/完成 0 次训练/).count(), 0)
})

test('精选 and 自选 with 最近1月 train the last month of the data', async () => {
  await openMode('精选训练')
  await page.getByPlaceholder('输入代码/名称搜索').fill('平安')
  await page.getByText('000001.SZ').click()
  await page.getByRole('button', { name: '🚀 开始训练' }).click()
  assert.deepEqual(await confirmGoals(), { stockCode: '000001.SZ', stockName: '平安银行', startDate: '20211214', endDate: DATA_END })
  await chartHasData()

  await openMode('自选训练')
  await page.getByRole('button', { name: '🚀 开始随机训练' }).click()
  const self = await confirmGoals()
  assert.deepEqual([self.startDate, self.endDate], ['20211214', DATA_END])
  await chartHasData()
})

test('强势训练 lists the last week\'s gainers and trains within the data', async () => {
  await openMode('强势训练')
  await page.getByText('🏆 2022第2周数据').waitFor()
  await page.getByText('(2/10)').waitFor()
  const rows = page.locator('table.strong tbody tr')
  assert.deepEqual(await rows.allInnerTexts().then((r) => r.map((t) => t.split(/\s+/).filter(Boolean))), [
    ['1', '平安银行', '000001.SZ', '银行', '+5%'],
    ['2', '招商银行', '600036.SH', '—', '+2%'],
  ])
  await page.screenshot({ path: artifactPath('real-data-strong.png') })
  for (const [label, start] of [['最近1月', '20211214'], ['最近24月', '20200114']]) {
    await openMode('强势训练')
    await page.getByText('(2/10)').waitFor()
    await page.getByRole('radio', { name: label }).click()
    await page.getByRole('button', { name: '🚀 开始随机训练' }).click()
    const query = await confirmGoals()
    assert.deepEqual([query.startDate, query.endDate], [start, DATA_END], label)
    await chartHasData()
  }
})
