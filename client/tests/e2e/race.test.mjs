// A race as three traders play it, on the real service: the host creates a room with a points
// ticket, two players enter it by its number, one steps out of the waiting area, the host starts
// at once, host and the other player race their bars to the end, and all three see the same
// ranking while every balance moves by exactly the tickets and prizes the service settled.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { artifactPath, logIn, openClientPage, openRoute, readClientStorage, startStack, until } from './harness.mjs'

// A race lasts at most its 3-minute limit, and the service waits 30 s more for a missing "finish".
const RACE_MS = 5 * 60000

let stack
const stamp = Date.now() % 1_000_000

before(async () => {
  stack = await startStack()
})

after(() => stack?.stop())

const socketsReachable = () => stack.service.port === 8780

async function signedUp(name, nickname) {
  const page = await openClientPage(stack.browser, stack.serve)
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: stack.serve.origin })
  await logIn(page, stack.serve, { name: `${name}${stamp}`, password: 'secret-pass-1', nickname }, 'signup')
  return page
}

// The service's own calls, with the page's session, for what the test must know beside the pages.
async function serviceCall(page, path, body) {
  const user = await readClientStorage(page, 'userInfo')
  return page.evaluate(async ([url, token, payload]) => {
    const response = await fetch(url, {
      method: payload ? 'POST' : 'GET',
      headers: { 'content-type': 'application/json', 'X-Session-Token': token },
      body: payload ? JSON.stringify(payload) : undefined,
    })
    return response.json()
  }, [`http://127.0.0.1:8780/${typeof path === 'function' ? path(user.openid) : path}`, user.session_token, body && { ...body, openid: user.openid }])
}

const pointsOf = async (page) => (await serviceCall(page, (openid) => `signin/signin/getsignstatus.php?openid=${encodeURIComponent(openid)}`)).data.totalPoints
const signIn = (page) => serviceCall(page, 'signin/signin/signin.php', { type: 'sign' })

async function confirmDialog(page, title) {
  const dialog = page.getByRole('dialog', { name: title })
  await dialog.waitFor()
  await dialog.getByRole('button', { name: '确定' }).click()
}

// The goal dialog opens on entering the waiting area; these players set none.
async function inWaitingArea(page) {
  await page.waitForURL(/#\/pages\/race\/battle\/battle\?room_id=\d+/)
  await page.getByRole('dialog', { name: '设置训练目标' }).getByRole('button', { name: '取消' }).click({ timeout: 30000 })
  await page.getByText('等待开局', { exact: true }).waitFor({ timeout: 30000 })
}

async function leaveWaitingArea(page) {
  await page.getByRole('button', { name: '‹ 退出' }).click()
  await page.getByRole('dialog', { name: '退出等待区' }).getByRole('button', { name: '退出' }).click()
  await page.waitForURL((url) => !url.hash.includes('/pages/race/battle/'))
}

async function createRoom(host) {
  await openRoute(host, stack.serve, 'pages/race/hall/hall')
  await host.getByRole('button', { name: '＋ 创建房间' }).click()
  await host.waitForURL(/#\/pages\/race\/create\/create/)
  await host.getByLabel('房间标题').fill('三人赛')
  // The time limit's row comes before the waiting time's, which offers 3 minutes too.
  await host.getByRole('radio', { name: '3 分钟', exact: true }).first().click()
  await host.getByRole('radio', { name: '4 人', exact: true }).click()
  await host.getByRole('radio', { name: '积分门票' }).click()
  await host.getByRole('radio', { name: '10 积分' }).click()
  await host.getByRole('button', { name: '创建房间' }).click()
  await confirmDialog(host, '创建房间')
  await inWaitingArea(host)
  const roomId = new URL(host.url().replace('#/', '')).searchParams.get('room_id')
  const number = (await host.getByText(/^房间号 \d{6} · 点击复制邀请好友$/).innerText()).match(/\d{6}/)[0]
  return { roomId, number }
}

async function enterByNumber(page, number) {
  await openRoute(page, stack.serve, 'pages/race/hall/hall')
  await page.getByRole('button', { name: /房间号进入/ }).click()
  const dialog = page.getByRole('dialog', { name: '输入房间号' })
  await dialog.getByRole('textbox').fill(` ${number} `)
  await dialog.getByRole('button', { name: '确定' }).click()
  await page.waitForURL(/#\/pages\/race\/room\/room\?room_no=\d{6}/)
  await page.getByRole('button', { name: '立 即 报 名' }).click()
  const confirm = page.getByRole('dialog', { name: '报名参赛' })
  await confirm.getByText('报名将消耗 10 积分，是否继续？').waitFor()
  await confirm.getByRole('button', { name: '确定' }).click()
  await inWaitingArea(page)
}

async function trade(page, side, position) {
  await page.getByRole('button', { name: side, exact: true }).click()
  await page.getByRole('dialog', { name: `选择${side}仓位` }).getByRole('button', { name: new RegExp(`^${position}`) }).click()
}

// Buys a quarter on the start bar, sells it a few bars on, finds nothing left to sell on the next
// bar, buys again and holds to the last bar, where the holding is sold at the close.
async function raceToTheEnd(page) {
  await page.getByTestId('race-clock').waitFor({ timeout: 60000 })
  await until(() => page.getByRole('button', { name: '买入', exact: true }).isEnabled(), 'the bars to load', 60000)
  await trade(page, '买入', '25%')
  for (let step = 0; ; step++) {
    if (await page.getByTestId('race-settling').isVisible()) break
    if (step === 3) await trade(page, '卖出', '100%')
    if (step === 4) {
      await page.getByRole('button', { name: '卖出', exact: true }).click()
      await page.getByText('当前无持仓', { exact: true }).waitFor()
    }
    if (step === 5) await trade(page, '买入', '25%')
    await page.getByRole('button', { name: '下一日 ▶' }).click()
    assert.ok(step < 40, 'the race ends after its bars')
  }
  await page.getByText('交易记录（4）').waitFor()
}

async function rankingOf(page, roomId) {
  if (!page.url().includes('/pages/race/result/result')) await openRoute(page, stack.serve, `pages/race/result/result?room_id=${roomId}`)
  // Settled: the own card shows the points the service gave.
  await until(async () => (await page.getByTestId('own-reward').innerText()) !== '--', 'the settled ranking', RACE_MS)
  // The own row carries "（我）" on each player's own page only.
  return (await page.getByTestId('ranking-row').allInnerTexts()).map((row) => row.replace('（我）', ''))
}

test('three users: create, enter, force start, race to the end, one ranking and the points the service settled', { timeout: 3 * RACE_MS }, async (t) => {
  if (!socketsReachable()) return t.skip('another run holds the service address the client opens its sockets on')
  const [host, bob, carol] = await Promise.all([signedUp('rca', '房主甲'), signedUp('rcb', '选手乙'), signedUp('rcc', '选手丙')])
  try {
    await Promise.all([bob, carol].map(signIn))
    const before = await Promise.all([host, bob, carol].map(pointsOf))
    assert.ok(before[1] >= 10 && before[2] >= 10, 'the players can pay a ticket')

    // Everyone entered and present starts the race, so the host and Carol step out of the waiting
    // area (still entered): back in it, the host starts at once without waiting for Carol.
    const { roomId, number } = await createRoom(host)
    await leaveWaitingArea(host)
    await enterByNumber(bob, number)
    await enterByNumber(carol, number)
    await leaveWaitingArea(carol)
    await openRoute(host, stack.serve, `pages/race/room/room?room_no=${number}`)
    await host.getByRole('button', { name: '进 入 等 待 开 局' }).click()
    await inWaitingArea(host)
    await host.getByText('已入座 2/4 人').waitFor({ timeout: 30000 })
    await host.getByRole('button', { name: /立即开局/ }).click()
    await confirmDialog(host, '立即开局')

    await Promise.all([raceToTheEnd(host), raceToTheEnd(bob)])
    const rankings = await Promise.all([host, bob, carol].map((page) => rankingOf(page, roomId)))
    await host.screenshot({ path: artifactPath('race-result.png') })
    assert.equal(rankings[0].length, 3)
    assert.deepEqual(rankings[1], rankings[0])
    assert.deepEqual(rankings[2], rankings[0])

    // Every balance moved by the service's own settlement: minus the ticket paid, plus the prize.
    const detail = await serviceCall(host, 'news/race_room.php', { action: 'detail', room_id: Number(roomId) })
    assert.equal(detail.data.room.status, 2)
    const after = await Promise.all([host, bob, carol].map(pointsOf))
    for (const [i, page] of [host, bob, carol].entries()) {
      const { openid } = await readClientStorage(page, 'userInfo')
      const member = detail.data.members.find((m) => m.openid === openid)
      assert.equal(after[i] - before[i], member.reward_points - member.paid_points, `points of player ${i + 1}`)
    }
    const carolRow = detail.data.members.find((m) => m.nickname === '选手丙')
    assert.equal(carolRow.status, 3, 'a player absent at the start did not finish')
    assert.equal(detail.data.members.reduce((sum, m) => sum + m.reward_points, 0), 18, 'the pool less the 10 % fee')
  } finally {
    await Promise.all([host, bob, carol].map((page) => page.context().close()))
  }
})
