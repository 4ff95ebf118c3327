// The training chart pages against the real service and its demo market: the chart draws the default
// series in order, steps, switches to weekly bars, buys 50 %, sells 100 % and runs to the end, where
// the summary opens; the same in landscape, with the keyboard only, and with auto-play. An ended run and
// a window with too little data trade nothing; the value lines follow the bar the chart shows.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { artifactPath, openClientPage, readClientStorage, startStack, tradeOnSomeBar, until } from './harness.mjs'

let stack, serve, browser

before(async () => {
  stack = await startStack()
  ;({ serve, browser } = stack)
})

after(() => stack?.stop())

const ymd = (date) => `${date.getFullYear()}${String(date.getMonth() + 1).padStart(2, '0')}${String(date.getDate()).padStart(2, '0')}`
// About six months back, five weeks long.
const start = new Date()
start.setMonth(start.getMonth() - 6)
const end = new Date(start)
end.setDate(end.getDate() + 35)
const WINDOW = `stockCode=000001.SZ&stockName=${encodeURIComponent('平安银行')}&startDate=${ymd(start)}&endDate=${ymd(end)}`

async function openChart(layout) {
  const page = await openClientPage(browser, serve, `/pages/chart/${layout}?${WINDOW}`)
  await page.getByText(/^进度 1\/\d+$/).waitFor()
  await page.getByText('数据加载中...').waitFor({ state: 'detached' })
  return page
}

const progress = async (page) => (await page.getByText(/^进度 \d+\/\d+$/).innerText()).match(/(\d+)\/(\d+)/).slice(1).map(Number)
const summaryShown = (page) => page.url().includes('#/pages/summary/summary')

// The tooltip of the bar under the pointer lists every series but the candles, in drawing order.
async function hoveredSeries(page) {
  const box = await page.locator('#kline-chart').boundingBox()
  await page.mouse.move(box.x + box.width * 0.8, box.y + box.height * 0.3)
  const tooltip = page.locator('#kline-chart div').filter({ hasText: /^开/ }).last()
  await tooltip.waitFor()
  return (await tooltip.innerText()).split('\n').slice(1).map((line) => line.split(':')[0])
}

// Lots held, as the holding line shows them ("持股: 77.0手" or "持股 77.0手").
const heldLots = async (page) => Number((await page.getByText(/^持股:? ?[\d.]+手$/).innerText()).match(/([\d.]+)手/)[1])

async function tradeByButtons(page, step) {
  await page.getByRole('button', { name: '买入', exact: true }).click()
  const buy = page.getByRole('dialog', { name: '选择买入仓位' })
  const max = Number((await buy.getByText(/^最大可买：\d+ 股$/).innerText()).match(/\d+/)[0])
  await buy.getByRole('button', { name: '50%' }).click()
  await buy.waitFor({ state: 'detached' })
  assert.equal(await heldLots(page), Math.floor(max / 200), 'half the largest quantity, in whole lots')
  await step.click()
  await page.getByRole('button', { name: '卖出', exact: true }).click()
  await page.getByRole('dialog', { name: '选择卖出仓位' }).getByRole('button', { name: '100%' }).click()
  await until(async () => (await heldLots(page)) === 0, 'the holding sold')
}

async function stepToTheEnd(page, step) {
  await until(async () => {
    if (summaryShown(page)) return true
    await step.click({ timeout: 2000 }).catch(() => {})
    return summaryShown(page)
  }, 'the summary page', 60000)
}

test('portrait: draws the default series, steps, shows weekly bars, trades and ends on the summary', async () => {
  const page = await openChart('portrait')
  assert.ok(await page.getByText('●●●●●').isVisible())
  assert.ok(await page.getByText('******').isVisible())
  assert.equal(await page.getByText('平安银行').count(), 0, 'the stock stays anonymous')
  assert.deepEqual(await hoveredSeries(page), ['MA3', 'MA5', 'MA20', 'MA60', 'VMA5', 'VMA10', 'Volume', 'MACD DIF', 'MACD DEA', 'MACD BAR'])
  for (const name of ['MA ▼', 'VOL ▼', 'MACD ▼']) assert.ok(await page.getByRole('button', { name }).isVisible())
  await page.screenshot({ path: artifactPath('chart-portrait-open.png') })

  const step = page.getByRole('button', { name: /天剩余/ })
  const [, total] = await progress(page)
  assert.match(await step.innerText(), new RegExp(`^${total}天剩余`))
  for (let i = 0; i < 3; i++) await step.click()
  assert.deepEqual(await progress(page), [4, total])

  await page.getByRole('button', { name: '周K' }).click()
  await until(async () => (await readClientStorage(page, 'periodMode')) === 'week', 'the weekly view')
  const daily = await readClientStorage(page, 'originalDailyData')
  const shown = await until(async () => {
    const bars = await readClientStorage(page, 'newData')
    return bars.length > 0 && bars.length < daily.length && bars
  }, 'the weekly bars stored as displayed')
  assert.ok(shown.length * 4 < daily.length, `${shown.length} weekly bars for ${daily.length} days`)
  await page.screenshot({ path: artifactPath('chart-portrait-weekly.png') })
  await step.click()
  await page.getByText('请先切回日K再继续训练').waitFor()
  assert.deepEqual(await progress(page), [4, total])
  await page.getByRole('button', { name: '日K' }).click()

  await tradeByButtons(page, step)
  await page.getByText('交易记录（共2次）').waitFor()
  await page.screenshot({ path: artifactPath('chart-portrait-traded.png') })

  await stepToTheEnd(page, step)
  await page.context().close()
})

test('landscape: trades with the buttons beside the chart and ends on the summary', async () => {
  const page = await openChart('landscape')
  const step = page.getByRole('button', { name: /剩余/ })
  await step.click()
  await page.getByRole('button', { name: '周K' }).click()
  await until(async () => (await readClientStorage(page, 'periodMode')) === 'week', 'the weekly view')
  await page.getByRole('button', { name: '日K' }).click()
  await tradeByButtons(page, step)
  await page.screenshot({ path: artifactPath('chart-landscape-traded.png') })
  await stepToTheEnd(page, step)
  await page.context().close()
})

test('keyboard only: steps, buys 50 %, sells 100 % and runs to the end', async () => {
  const page = await openChart('portrait')
  const [, total] = await progress(page)
  await page.keyboard.press('ArrowRight')
  await page.keyboard.press('ArrowRight')
  assert.deepEqual(await progress(page), [3, total])
  await page.keyboard.press('s')
  assert.equal(await page.getByRole('dialog').count(), 0, 'nothing to sell yet: S does nothing')
  await page.keyboard.press('b')
  await page.getByRole('dialog', { name: '选择买入仓位' }).waitFor()
  await page.keyboard.press('ArrowRight')
  assert.deepEqual(await progress(page), [3, total], 'no step while the dialog is open')
  await page.keyboard.press('Escape')
  assert.equal(await page.getByRole('dialog').count(), 0)
  await page.keyboard.press('b')
  await page.getByPlaceholder('100股=1手').focus()
  await page.keyboard.press('3')
  assert.equal(await page.getByText('交易记录（共0次）').count(), 1, 'digits typed into the lots field are no order')
  await page.getByPlaceholder('100股=1手').blur()
  await page.keyboard.press('3')
  await page.getByText('交易记录（共1次）').waitFor()
  await page.getByText('仓位:', { exact: false }).first().waitFor()
  await page.keyboard.press('ArrowRight')
  await page.keyboard.press('s')
  await page.keyboard.press('1')
  await page.getByText('交易记录（共2次）').waitFor()
  await page.screenshot({ path: artifactPath('chart-keyboard-traded.png') })
  await until(async () => {
    if (!summaryShown(page)) await page.keyboard.press('ArrowRight')
    return summaryShown(page)
  }, 'the summary page', 60000)
  const book = await readClientStorage(page, 'allResults')
  const records = Object.values(book).flat()
  assert.equal(records.length, 1)
  assert.equal(records[0].tradeCount, 2)
  await page.context().close()
})

// The first tooltip line ("开 … 量 …") of the bar under the pointer at `fx` of the chart's width.
// The pointer leaves the chart first, so that the tooltip read is the one of this bar.
async function barAt(page, fx) {
  const box = await page.locator('#kline-chart').boundingBox()
  const tooltip = page.locator('#kline-chart div').filter({ hasText: /^开/ }).last()
  await page.mouse.move(box.x + box.width / 2, box.y - 10)
  if (await tooltip.count()) await tooltip.waitFor({ state: 'hidden' })
  await page.mouse.move(box.x + box.width * fx, box.y + box.height * 0.3)
  await tooltip.waitFor()
  return (await tooltip.innerText()).split('\n')[0]
}

test('the tool row over the chart zooms out, in, to a dragged range and back, and leaves the keys to the page', async () => {
  const page = await openChart('portrait')
  const [, total] = await progress(page)
  const tools = page.getByRole('toolbar', { name: '图表工具' })
  const box = await page.locator('#kline-chart').boundingBox()
  const row = await tools.boundingBox()
  assert.ok(row.y > box.y + box.height * 0.9 && row.x > box.x + box.width / 2, 'the row lies 90% down, at the right')
  const drawn = (await readClientStorage(page, 'newData')).length
  const opening = await barAt(page, 0.5)
  await tools.getByRole('button', { name: '缩小' }).click()
  const zoomedOut = await barAt(page, 0.5)
  assert.notEqual(zoomedOut, opening, 'more bars: another bar in the middle')
  await tools.getByRole('button', { name: '放大' }).click()
  assert.equal(await barAt(page, 0.5), opening, 'five points back')
  // The mouse pressed a tool; the keys still step.
  await page.keyboard.press('ArrowRight')
  assert.deepEqual(await progress(page), [2, total])
  // "恢复" after a step: the last 32 bars, from the bar at (n − 32) / n of the category axis.
  const shown = await until(async () => {
    const bars = await readClientStorage(page, 'newData')
    return bars.length === drawn + 1 && bars
  }, 'the stepped bars stored')
  await tools.getByRole('button', { name: '恢复' }).click()
  const n = shown.length
  const [, open, close, low, high] = shown[Math.floor(((n - 32) / n) * (n - 1))]
  assert.match(await barAt(page, 0.01), new RegExp(`^开${open.toFixed(2)} 收${close.toFixed(2)} 低${low.toFixed(2)} 高${high.toFixed(2)} `))

  // Drag from the bar at 20% to the bar at 60%: the first of them then stands at the left edge.
  const from = await barAt(page, 0.2)
  const range = tools.getByRole('button', { name: '区间缩放' })
  await range.click()
  assert.equal(await range.getAttribute('aria-pressed'), 'true')
  await page.mouse.move(box.x + box.width * 0.2, box.y + box.height * 0.3)
  await page.mouse.down()
  await page.mouse.move(box.x + box.width * 0.6, box.y + box.height * 0.3, { steps: 5 })
  await page.mouse.up()
  await range.click()
  assert.equal(await range.getAttribute('aria-pressed'), 'false')
  assert.equal(await barAt(page, 0.01), from)
  await page.screenshot({ path: artifactPath('chart-tool-row.png') })
  await page.context().close()
})

async function chooseSpeed(page, text) {
  const speed = page.getByRole('button', { name: /^\d+根\/秒$/ })
  await until(async () => (await speed.innerText()) === text || (await speed.click(), false), `the speed ${text}`)
}

test('auto-play at 10 bars a second: the bars advance, 买入 pauses on the bar shown, the summary compares holding', async () => {
  const page = await openChart('portrait')
  await chooseSpeed(page, '10根/秒')
  assert.equal(await readClientStorage(page, 'autoPlaySpeed'), 10, 'the speed is remembered')
  await page.getByRole('button', { name: '播放', exact: true }).click()
  await until(async () => (await progress(page))[0] >= 4, 'the bars advancing')

  await page.getByRole('button', { name: '买入', exact: true }).click()
  const dialog = page.getByRole('dialog', { name: '选择买入仓位' })
  await dialog.waitFor()
  await page.getByRole('button', { name: '播放', exact: true }).waitFor()
  const [shown] = await progress(page)
  await new Promise((resolveWait) => setTimeout(resolveWait, 500)) // five ticks at this speed
  assert.equal((await progress(page))[0], shown, 'no bar revealed under the dialog')
  const bought = page.getByText('交易记录（共1次）')
  const limitUp = page.getByText('标的涨停，无法买入')
  await dialog.getByRole('button', { name: '100%' }).click()
  await bought.or(limitUp).first().waitFor()
  if (!(await bought.isVisible())) {
    // Play stopped on a limit-up day of the demo market, when no buy is taken: one of the next bars.
    await dialog.getByRole('button', { name: '取消' }).click()
    await tradeOnSomeBar(page, page.getByRole('button', { name: /天剩余/ }), '买入', '100%', () => bought.isVisible())
  }
  await page.screenshot({ path: artifactPath('chart-auto-play-bought.png') })

  await page.keyboard.press(' ')
  await until(async () => summaryShown(page), 'the summary page at the end of play', 30000)
  const record = await readClientStorage(page, 'results')
  assert.match(record.holdReturnRate, /^-?\d+\.\d{2}$/)
  const figure = page.locator('.figure', { hasText: '同期持有收益' })
  assert.equal((await figure.locator('.value').innerText()).trim(), `${record.holdReturnRate}%`)
  await page.screenshot({ path: artifactPath('summary-hold-return.png') })
  await page.context().close()
})

test('landscape: the play control beside the step control plays, Space pauses (also with the control focused)', async () => {
  const page = await openChart('landscape')
  await chooseSpeed(page, '10根/秒')
  await page.getByRole('button', { name: '播放', exact: true }).click()
  await until(async () => (await progress(page))[0] >= 3, 'the bars advancing')
  await page.screenshot({ path: artifactPath('chart-landscape-playing.png') })
  await page.keyboard.press(' ')
  await page.getByRole('button', { name: '播放', exact: true }).waitFor()
  const [paused] = await progress(page)
  await new Promise((resolveWait) => setTimeout(resolveWait, 500))
  assert.equal((await progress(page))[0], paused, 'paused')
  await page.context().close()
})

// The values beside an indicator button, as shown ("MA3: 10.23").
const valueLine = (page, button) => page.locator('.legend .row', { has: page.getByRole('button', { name: button }) }).locator('.value').allInnerTexts()
const valueOf = async (page, button, name) => {
  const item = (await valueLine(page, button)).map((text) => text.trim()).find((text) => text.startsWith(`${name}:`))
  return item === undefined ? '' : item.slice(name.length + 1).trim()
}
const CLOSE = 2
const averageClose = (bars) => bars.reduce((sum, bar) => sum + Number(bar[CLOSE]), 0) / bars.length

test('an ended run trades nothing, also back from the summary, until it is restarted', async () => {
  const page = await openChart('portrait')
  const step = page.getByRole('button', { name: /天剩余/ })
  await stepToTheEnd(page, step)
  await page.getByRole('button', { name: '再次训练' }).click()
  await page.waitForURL(/#\/pages\/chart\/portrait\?/)
  const [, total] = await progress(page)
  assert.deepEqual(await progress(page), [total, total], 'the progress stays at the last bar')
  const buy = page.getByRole('button', { name: '买入', exact: true })
  assert.equal(await buy.isDisabled(), true)
  await buy.click({ force: true })
  await page.keyboard.press('b')
  assert.equal(await page.getByRole('dialog').count(), 0, 'no buy dialog after the end')
  assert.equal(await page.getByText('交易记录（共0次）').count(), 1)

  await page.getByRole('button', { name: /重新\s*开始/ }).click()
  await page.getByText(/^进度 1\/\d+$/).waitFor()
  assert.equal(await buy.isDisabled(), false)
  await buy.click()
  await page.getByRole('dialog', { name: '选择买入仓位' }).waitFor()
  await page.context().close()
})

test('the value lines show the bar the chart shows: after a restart, and in weekly bars', async () => {
  const page = await openChart('portrait')
  await until(async () => (await valueOf(page, 'MA ▼', 'MA3')) !== '', 'the value lines')
  const opening = await valueLine(page, 'MA ▼')
  const step = page.getByRole('button', { name: /天剩余/ })
  for (let i = 0; i < 5; i++) await step.click()
  await until(async () => String(await valueLine(page, 'MA ▼')) !== String(opening), 'the values of the newest bar')
  await page.getByRole('button', { name: /重新\s*开始/ }).click()
  await until(async () => String(await valueLine(page, 'MA ▼')) === String(opening), 'the start bar’s values after the restart', 5000)

  const daily = await readClientStorage(page, 'originalDailyData')
  await page.getByRole('button', { name: '周K' }).click()
  const weeks = await until(async () => {
    const bars = await readClientStorage(page, 'newData')
    return bars.length > 0 && bars.length < daily.length && bars
  }, 'the weekly bars')
  const weeklyMa3 = Number(await valueOf(page, 'MA ▼', 'MA3'))
  assert.ok(Math.abs(weeklyMa3 - averageClose(weeks.slice(-3))) < 0.006, `MA3 ${weeklyMa3} of the last three weekly closes`)
  await page.getByRole('button', { name: '日K' }).click()
  await until(async () => String(await valueLine(page, 'MA ▼')) === String(opening), 'the daily values again')
  await page.context().close()
})

test('a window with too little data shows no other stock and cannot be traded', async () => {
  const page = await openChart('portrait') // leaves its values in the storage of this profile
  const later = (days) => {
    const date = new Date()
    date.setDate(date.getDate() + days)
    return ymd(date)
  }
  // Bars from 170 days before the start: only the last few trading days exist.
  const short = `stockCode=000001.SZ&stockName=${encodeURIComponent('平安银行')}&startDate=${later(170)}&endDate=${later(200)}`
  await page.goto(`${serve.origin}/index.html#/pages/chart/portrait?${short}`)
  await page.reload()
  await page.getByText('本次训练数据较少，返回重新开始').waitFor()
  await page.getByRole('button', { name: '继续训练' }).click()
  await page.getByText('进度 0/0').waitFor()
  await new Promise((resolveWait) => setTimeout(resolveWait, 1000)) // past the 600 ms refresh of the value lines
  assert.deepEqual((await valueLine(page, 'MA ▼')).map((text) => text.trim()), ['MA3:', 'MA5:', 'MA20:', 'MA60:'])
  for (const name of ['买入', '卖出']) assert.equal(await page.getByRole('button', { name, exact: true }).isDisabled(), true, name)
  assert.equal(await page.getByRole('button', { name: /天剩余/ }).isDisabled(), true)
  await page.keyboard.press('b')
  await page.keyboard.press('ArrowRight')
  assert.equal(await page.getByRole('dialog').count(), 0, 'no buy dialog')
  assert.equal(await page.getByText('进度 0/0').count(), 1, 'no step')
  await page.context().close()
})
