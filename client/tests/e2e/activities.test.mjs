// The activity challenge and the strategy tab against the real service: the service counts each
// run by the record it received, pays the reward once, and serves the strategy lists.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { artifactPath, logIn, openClientPage, readClientStorage, startStack, until, writeClientDatabase, openRoute } from './harness.mjs'

let stack, serve, browser, page
const account = { name: `act${Date.now() % 1_000_000}`, password: 'secret-pass-1', nickname: '连胜挑战者' }
const ACTIVITY_QUERY = 'fromActivity=true&activityId=winning_streak&activityType=winning_streak'

before(async () => {
  stack = await startStack()
  ;({ serve, browser } = stack)
  page = await openClientPage(browser, serve)
  await logIn(page, serve, account, 'signup')
})

after(() => stack?.stop())

let runNumber = 0
/** A finished run as the results engine leaves it: the last result, queued for the service. */
async function finishRun(returnRate) {
  const user = await readClientStorage(page, 'userInfo')
  const record = {
    selectedTargets: [{ title: '绝对收益', name: 'totalReturnRate', value: '5' }],
    session_id: `${1750000000 + ++runNumber}-act0${runNumber}`, openid: user.openid, newstartDate: '20230708',
    startDate: '20240104', endDate: '20240205', stockName: '平安银行', stockCode: '000001.SZ', totalReturnRate: returnRate,
    netAssetValue: '100000.00', totalInvestment: 100000, winRate: 0, profitLossRatio: 0, tradeCount: 0, trainingDays: 22,
    maxDrawdown: '0.00', priceChange: '1.00', priceAmplitude: '3.00', transactions: [],
  }
  await page.evaluate((r) => localStorage.setItem('results', JSON.stringify(r)), record)
  await writeClientDatabase(page, 'uploadQueue', { [user.openid]: [record] })
  await openRoute(page, serve, `pages/summary/summary?${ACTIVITY_QUERY}`)
  return page.getByRole('dialog', { name: /挑战成功|训练成功|训练失败/ })
}

async function streakOnDetail() {
  await openRoute(page, serve, 'pages/act/act_detail/act_detail?activity=winning_streak')
  await page.getByText('📊 我的进度').waitFor()
  await page.getByText('加载数据失败，请重试').waitFor({ state: 'detached' }).catch(() => {})
  return Number(await page.locator('.streak-value.current').innerText())
}

test('the zone leads to the challenge, which starts a random training for the activity', async () => {
  await openRoute(page, serve, 'pages/index/index')
  await page.getByText('活动专区', { exact: true }).click()
  await page.getByText('🎯 活动专区').waitFor()
  for (const text of ['🔥 热门活动', '限时活动', '进行中', '🎁 完成奖励：10积分', '📋 活动规则', '• 如有疑问，请联系客服'])
    await page.getByText(text, { exact: true }).first().waitFor()
  assert.equal(await page.locator('.strip-line').count(), 10)
  await page.screenshot({ path: artifactPath('activity-zone.png'), fullPage: true })

  await page.getByText('连胜挑战', { exact: true }).click()
  await page.waitForURL(/#\/pages\/act\/act_detail\/act_detail\?activity=winning_streak$/)
  await page.getByText('完成3连胜后，点击"领取奖励"获得10积分').waitFor()
  assert.equal(await page.locator('.streak-value.current').innerText(), '0')
  await page.screenshot({ path: artifactPath('activity-detail.png'), fullPage: true })
  await page.getByRole('button', { name: '🚀 开始训练' }).click()
  await page.waitForURL(new RegExp(`#/pages/train/random/random\\?${ACTIVITY_QUERY}$`))
})

test('three qualifying runs in a row, judged by the service, earn the reward once', async () => {
  let dialog = await finishRun(8)
  await dialog.getByText('连续成功 1/3 次').waitFor()
  dialog = await finishRun(2)
  await dialog.getByText('连续挑战中断').waitFor()
  assert.equal(await streakOnDetail(), 0)

  for (const expected of ['连续成功 1/3 次', '连续成功 2/3 次']) {
    dialog = await finishRun(6)
    await dialog.getByText(expected).waitFor()
  }
  dialog = await finishRun(9.5)
  await dialog.getByText('恭喜完成连续3次训练挑战！').waitFor()
  await page.screenshot({ path: artifactPath('activity-claim.png') })
  await dialog.getByRole('button', { name: '领取奖励' }).click()
  await page.getByText('获得10积分！').waitFor()

  assert.equal(await streakOnDetail(), 3)
  await page.getByRole('button', { name: '✅ 奖励已领取' }).waitFor()
  assert.equal(await page.locator('.bar').getAttribute('data-percent'), '100')
  await page.getByRole('button', { name: '🚀 开始训练' }).waitFor({ state: 'detached' })

  // A second claim of the same round pays nothing.
  const again = await page.evaluate(async () => {
    const user = JSON.parse(localStorage.getItem('userInfo'))
    const response = await fetch('http://127.0.0.1:8780/activity/activity/claim_reward.php', {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'X-Session-Token': user.session_token },
      body: JSON.stringify({ openid: user.openid, activity_type: 'winning-streak' }),
    })
    return response.json()
  })
  assert.deepEqual([again.code, again.message], [1, '奖励已领取'])

  await page.getByRole('button', { name: '🔄 再次挑战' }).click()
  await page.waitForURL(new RegExp(`#/pages/train/random/random\\?${ACTIVITY_QUERY}$`))
  assert.equal(await streakOnDetail(), 0)
})

test('the strategy tab lists the service’s articles by section and opens them', async () => {
  await openRoute(page, serve, 'pages/index/index')
  await page.getByRole('button', { name: '攻略' }).click()
  await page.getByText('澄岳训练攻略').waitFor()
  await page.getByText('📖 基础操作指南').waitFor()
  await page.getByText('第一次训练：从选股到收盘').waitFor()
  await page.getByText('👁️ 1286次阅读').waitFor()
  await page.getByText('💡 实战技巧').click()
  await page.getByText('技巧提示：在强势训练模式中，优先选择突破BOLL上轨的标的').waitFor()
  await page.getByText('🎬 视频教学').click()
  await page.getByText('🎬精选视频教程').waitFor()
  await page.getByText('👁️ 2210次播放').waitFor()
  await page.screenshot({ path: artifactPath('strategy.png'), fullPage: true })

  await page.getByText('三分钟认识K线形态').click()
  await page.waitForURL(/#\/pages\/s\/s_webview\/s_webview\?url=/)
  const url = new URLSearchParams(new URL(page.url()).hash.split('?')[1]).get('url')
  assert.match(url, /^http:\/\/127\.0\.0\.1:8780\/index\/article\/detail\/id\/401\.html$/)
  assert.equal(await page.locator('iframe').getAttribute('src'), url)
})
