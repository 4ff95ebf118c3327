// Reports as a trader reaches them: a finished run's summary → "查看完整分析报告" → the hub waits
// while the service writes the report → the viewer shows it → "保存本地" saves a real PDF through
// the page bridge. Also the viewer without an address.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { artifactPath, heldLots, logIn, openClientPage, pdfText, startStack, tradeOnSomeBar, until } from './harness.mjs'

let stack, serve, browser, page
const account = { name: `rep${Date.now() % 1_000_000}`, password: 'secret-pass-1', nickname: '报告读者' }

before(async () => {
  stack = await startStack()
  ;({ serve, browser } = stack)
  page = await openClientPage(browser, serve)
  await logIn(page, serve, account, 'signup')
})

after(() => stack?.stop())

const onSummary = () => page.url().includes('#/pages/summary/summary')
const runReturn = async () => Number((await page.locator('.figure', { hasText: '总收益' }).locator('.value').innerText()).replace('%', ''))

async function finishARun() {
  await page.getByRole('button', { name: '首页' }).click()
  await page.getByText('随机训练', { exact: true }).click()
  await page.getByRole('button', { name: /一键随机训练/ }).click()
  await page.getByRole('dialog', { name: '设置训练目标' }).getByRole('button', { name: '开始训练' }).click()
  await page.waitForURL(/#\/pages\/chart\/portrait\?/)
  await page.getByText('数据加载中...').waitFor({ state: 'detached' })
  const step = page.getByRole('button', { name: /天剩余/ })
  // The period report is offered only for a return that does not round to 0.0 %: a flat pair
  // of bars trades again.
  for (let tries = 1; ; tries++) {
    await tradeOnSomeBar(page, step, '买入', '50%', async () => (await heldLots(page)) > 0)
    await step.click()
    await step.click()
    await tradeOnSomeBar(page, step, '卖出', '100%', async () => (await heldLots(page)) === 0)
    if (Math.abs(await runReturn()) >= 0.1 || tries === 3) break
  }
  await until(async () => {
    if (!onSummary()) await step.click({ timeout: 2000 }).catch(() => {})
    return onSummary()
  }, 'the summary page', 90000)
}

test('a finished run: summary → hub → viewer shows the report, and "保存本地" saves its PDF', async () => {
  await finishARun()
  await page.getByText('查看完整分析报告').click()
  await page.waitForURL(/#\/pages\/r\/mul_report\/mul_report\?/)
  for (const text of ['专业分析报告', '基于您的训练数据深度解析', '📖 报告阅读指南', '三步读懂你的交易表现', '返回再次训练'])
    await page.getByText(text).first().waitFor()
  // The record reaches the service a few seconds after the run; the hub waits for the report.
  const view = page.getByRole('button', { name: /立即查看/ })
  await until(async () => view.isEnabled(), 'the report written', 120000)
  assert.equal(await page.getByText('⚠️').count(), 0, 'no error box')
  await page.screenshot({ path: artifactPath('report-hub.png'), fullPage: true })

  await view.click()
  await page.waitForURL(/#\/pages\/r\/report\/report\?url=/)
  const frame = page.frameLocator('iframe[title="深度训练报告"]')
  for (const heading of ['核心指标表现', '目标达成情况', '收益与买入持有对比', '交易记录评估', '风险控制', '改进建议'])
    await frame.getByRole('heading', { name: heading }).waitFor()
  assert.equal(await frame.locator('svg polyline').count() >= 2, true, 'the equity curve against the price')
  assert.equal(await page.title(), '深度训练报告')
  await page.screenshot({ path: artifactPath('report-viewer.png') })

  await page.getByRole('button', { name: '返回', exact: true }).click()
  await page.getByRole('button', { name: /保存本地/ }).click()
  await page.getByText('已开始下载').waitFor()
  const sessionId = new URLSearchParams(page.url().split('?')[1]).get('session_id')
  const saved = await until(() => readdirSync(serve.saveDir).find((name) => name.endsWith('.pdf')), 'the saved PDF', 30000)
  assert.equal(saved, `澄岳训练营训练报告_${sessionId}.pdf`)
  const path = join(serve.saveDir, saved)
  await until(() => readFileSync(path).length > 1000, 'the whole file written')
  assert.equal(readFileSync(path).subarray(0, 4).toString(), '%PDF')
  const text = pdfText(path)
  for (const heading of ['专业分析报告', '核心指标表现', '改进建议']) assert.ok(text.includes(heading), heading)
})

// Uses the run finished above: the service holds it, so it can write the period's report.
test('a period: records → filter → its period report → the hub → the viewer, and the hub can be left while it waits', async () => {
  await page.goto(`${serve.origin}/index.html#/pages/r/records/records`)
  await page.reload()
  await page.getByText('📊 训练记录看板').waitFor()
  for (const label of ['开始日期', '结束日期']) {
    // The picker opens on today, the day of the run.
    await page.getByRole('button', { name: label }).click()
    await page.getByRole('dialog', { name: '选择日期' }).getByRole('button', { name: '确定' }).click()
  }
  const filter = async () => {
    await page.getByRole('button', { name: '筛选', exact: true }).click()
    await until(async () => (await page.locator('.tile .value').first().innerText()) === '1', 'the period of one run')
  }
  await filter()

  // While the report is being written, the nav bar's back control still leads back to the list.
  await page.locator('.report').click()
  await page.waitForURL(/#\/pages\/r\/mul_report\/mul_report\?/)
  await page.getByText('正在加载专业报告...').waitFor()
  await page.getByRole('button', { name: '返回', exact: true }).click()
  await page.getByText('📊 训练记录看板').waitFor()
  assert.equal(await page.locator('.mask').count(), 0)

  // The list is read afresh on its return, so the period is filtered again.
  await filter()
  await page.locator('.report').click()
  await page.waitForURL(/#\/pages\/r\/mul_report\/mul_report\?/)
  const view = page.getByRole('button', { name: /立即查看/ })
  await until(async () => view.isEnabled(), 'the period report written', 120000)
  assert.equal(await page.getByText('⚠️').count(), 0, 'no error box')
  await view.click()
  await page.waitForURL(/#\/pages\/r\/report\/report\?url=/)
  const frame = page.frameLocator('iframe[title="深度训练报告"]')
  await frame.getByRole('heading', { name: '阶段综合分析报告' }).waitFor()
  for (const heading of ['核心指标表现', '收益分布与连续性', '风险控制', '改进建议'])
    await frame.getByRole('heading', { name: heading }).waitFor()
  assert.match(await frame.locator('header p').innerText(), /共 1 次训练/)
  await page.screenshot({ path: artifactPath('period-report-viewer.png') })
})

test('the viewer without an address says so and goes back', async () => {
  await page.goto(`${serve.origin}/index.html#/pages/r/report/report`)
  await page.getByText('暂无报告数据').waitFor()
  assert.equal(await page.getByRole('button', { name: '返回', exact: true }).count() >= 1, true)
})
