// The records page over a book of 3,000 runs in headless Chromium: from opening the page to the
// first list painted, and from "筛选" to the filtered list painted. Prints figures; fails on nothing.
// Usage: node bench/records-page.mjs [runs]   (after building: build/shell/chengyue-serve)
import { launchBrowser, openClientPage, startServe, writeClientDatabase } from '../tests/e2e/harness.mjs'

const runs = Number(process.argv[2] ?? 5)
const RECORDS = 3000

// 3,000 runs over 2023 and 2024, a few a day, each with four trades.
function book() {
  const result = {}
  for (let i = 0; i < RECORDS; i++) {
    const day = new Date(Date.UTC(2023, 0, 1) + Math.floor(i / 4) * 86_400_000)
    const key = day.toISOString().slice(0, 10).replace(/-/g, '')
    const trades = Array.from({ length: 4 }, (_, k) => ({ date: key, price: 10 + k, shares: 100, action: k % 2 ? '卖出' : '买入', ratio: 0.5 }))
    ;(result[key] ??= []).push({
      selectedTargets: '', session_id: `1700000000-${String(i).padStart(5, '0')}`, newstartDate: '20220101', startDate: '20220601',
      endDate: '20220801', stockName: `股票${i % 97}`, stockCode: '000001.SZ', totalReturnRate: ((i * 37) % 41) - 20,
      netAssetValue: '100000.00', totalInvestment: 100000, winRate: '50.00', profitLossRatio: '1.50', tradeCount: 4,
      trainingDays: 5 + (i % 30), maxDrawdown: String((i % 17) / 2), priceChange: '1.00', priceAmplitude: '2.00', transactions: trades,
    })
  }
  return result
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]
const nextPaint = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))))

const serve = await startServe()
const browser = await launchBrowser()
const firstPaint = []
const filter = []
for (let i = 0; i < runs; i++) {
  const page = await openClientPage(browser, serve)
  await writeClientDatabase(page, 'allResults', book())
  await page.reload()
  await page.getByText('训练模式').waitFor()
  const opened = await page.evaluate(() => performance.now())
  await page.evaluate(() => (location.hash = '#/pages/r/records/records'))
  await page.locator('tbody tr').first().waitFor()
  await nextPaint(page)
  firstPaint.push((await page.evaluate(() => performance.now())) - opened)

  // The picker's steps are the user's time, not the page's: only the filter itself is timed.
  for (const [label, month] of [['开始日期', 3], ['结束日期', 9]]) {
    await page.getByRole('button', { name: label }).click()
    const picker = page.getByRole('dialog', { name: '选择日期' })
    await picker.getByLabel('年').selectOption('2023')
    await picker.getByLabel('月').selectOption(String(month))
    await picker.getByLabel('日').selectOption('1')
    await picker.getByRole('button', { name: '确定' }).click()
  }
  const button = page.getByRole('button', { name: '筛选', exact: true })
  await button.waitFor()
  const elapsed = await button.evaluate(
    (element) =>
      new Promise((resolve) => {
        const t0 = performance.now()
        element.click()
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0))
      }),
  )
  filter.push(elapsed)
  await page.context().close()
}
await browser.close()
await serve.stop()
console.log(`records page, ${RECORDS} runs, ${runs} runs of the measurement`)
console.log(`open to first list painted (ms): ${firstPaint.map((t) => t.toFixed(0)).join(' ')}; median ${median(firstPaint).toFixed(0)}`)
console.log(`筛选 to filtered list painted (ms): ${filter.map((t) => t.toFixed(0)).join(' ')}; median ${median(filter).toFixed(0)}`)
