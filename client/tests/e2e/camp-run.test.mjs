// A camp day on the real service: a new user opens a camp, plays day 1 (eleven recognition
// questions drawn from the service's bars), the first submission fails to send and is sent again,
// and the daily report shows the service's own scoring of the answers given.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { artifactPath, campCall, readClientStorage, startSignedUp } from './harness.mjs'

let stack, page
const stamp = Date.now() % 1_000_000
const account = { name: `run${stamp}`, password: 'secret-pass-1', nickname: '训练学员' }

before(async () => {
  stack = await startSignedUp(account)
  ;({ page } = stack)
})

after(() => stack?.stop())

async function openCamp() {
  await page.getByRole('button', { name: '特训' }).click()
  await page.getByTestId('start-camp').click()
  await page.getByRole('button', { name: '立即开始' }).click()
  const dialog = page.getByRole('dialog', { name: '欢迎加入7天特训营' })
  await dialog.getByText('初始化完成！点击开始您的特训之旅').waitFor({ timeout: 30000 })
  await dialog.getByRole('button', { name: '立即开始' }).click()
  await dialog.waitFor({ state: 'detached' })
}

test('day 1: eleven recognition answers, a submission sent again, and the service-scored daily report', async () => {
  await openCamp()
  const loaded = page.waitForResponse((r) => r.url().includes('action=get_training_data'))
  await page.getByTestId('start-today').click()
  const { data } = await (await loaded).json()
  const segments = data.trainingSegments
  assert.equal(segments.length, 11)

  // The first submission is lost on the way; the report page sends it again.
  let submissions = 0
  await page.route('**/instructor/index.php?action=submit_training*', (route) => (++submissions === 1 ? route.abort() : route.fallback()))

  const right = 7
  for (const [i, segment] of segments.entries()) {
    const question = page.getByRole('region', { name: '题目' })
    await question.getByText('请选出图中标示的K线形态').waitFor()
    await page.getByText(`${i + 1}/11`, { exact: true }).first().waitFor()
    const wrong = segment.correctAnswer === 'doji' ? 'hammer' : 'doji'
    const answer = i < right ? segment.correctAnswer : wrong
    await question.locator(`button[data-answer="${answer}"]`).click()
    await question.getByRole('button', { name: '✅ 提交答案' }).click()
    const card = page.getByRole('dialog', { name: '答案' })
    await card.getByText(i < right ? '回答正确！' : '回答错误！').waitFor()
    if (i === 0) await page.screenshot({ path: artifactPath('camp-run-answer.png'), fullPage: true })
    await card.getByRole('button', { name: i === 10 ? '完成训练' : '下一题' }).click()
    await card.waitFor({ state: 'detached' })
  }

  await page.waitForURL(/#\/pages\/instructor\/camp\/evaluation\/evaluation\?/)
  await page.getByText('每日训练报告').waitFor()
  await page.getByText('第1天形态识别训练报告').waitFor({ timeout: 30000 })
  assert.equal(submissions, 2)
  assert.equal(await readClientStorage(page, 'campPendingSubmissions'), '')
  const accuracy = await page.locator('[data-figure="accuracy"]').innerText()
  await page.screenshot({ path: artifactPath('camp-run-report.png'), fullPage: true })

  // The service scored the answers itself: 7 of 11 right.
  const query = new URLSearchParams(page.url().split('?')[1])
  const report = await campCall(page, 'get_report', { type: 'daily', sessionId: query.get('sessionId'), day: 1 })
  assert.equal(report.code, 0)
  const daily = (report.data.report ?? report.data).dailyTraining
  assert.equal(daily.totalScore, 70)
  assert.equal(Number(daily.accuracy), 63.64)
  assert.equal(accuracy, '63.64%')

  const status = await campCall(page, 'camp_status', {})
  assert.deepEqual([status.data.completedDays, status.data.todayStatus], [1, 'completed'])
})
