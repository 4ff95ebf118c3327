// One-against-one battles as traders play them, on the real service: two users matched by quick
// matching tip each other, trade the same bars and reach the same verdict and history row; a third
// user alone is given a bot; an invitation passes by its code and QR picture from one user to
// another.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { spawnSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { artifactPath, logIn, openClientPage, readClientStorage, startStack, until } from './harness.mjs'

// A battle runs 60 bars of 3 s each; the matching of a user alone waits up to a minute for a bot.
const BATTLE_MS = 6 * 60000
const MATCH_MS = 2 * 60000

let stack
const stamp = Date.now() % 1_000_000

before(async () => {
  stack = await startStack()
})

after(() => stack?.stop())

async function signedUp(name, nickname) {
  const page = await openClientPage(stack.browser, stack.serve)
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: stack.serve.origin })
  await logIn(page, stack.serve, { name: `${name}${stamp}`, password: 'secret-pass-1', nickname }, 'signup')
  return page
}

// A points call with the signed-in user's own session, as the points pages make it.
async function pointsCall(page, path, body) {
  const user = await readClientStorage(page, 'userInfo')
  return page.evaluate(async ([url, openid, token, data]) => {
    const headers = { 'X-Session-Token': token }
    const response = data
      ? await fetch(url, { method: 'POST', headers: { ...headers, 'content-type': 'application/json' }, body: JSON.stringify({ openid, ...data }) })
      : await fetch(`${url}?openid=${encodeURIComponent(openid)}`, { headers })
    return response.json()
  }, [`http://127.0.0.1:8780/signin/signin/${path}`, user.openid, user.session_token, body])
}

const pointsOf = async (page) => (await pointsCall(page, 'getsignstatus.php')).data.totalPoints

async function openBattleEntry(page) {
  await page.getByText('对战训练', { exact: true }).first().click()
  await page.waitForURL(/#\/pages\/train\/match\/match/)
}

async function quickMatch(page) {
  await openBattleEntry(page)
  await page.getByRole('button', { name: /极速匹配/ }).click()
  await page.getByRole('dialog', { name: '设置训练目标' }).getByRole('button', { name: '开始训练' }).click()
  await page.waitForURL(/#\/pages\/p\/prematch\/prematch\?mode=quick/)
}

async function startWhenMatched(page) {
  await page.getByRole('button', { name: '🚀 开始' }).waitFor({ timeout: MATCH_MS })
  await page.getByRole('button', { name: '🚀 开始' }).click()
  await page.getByText('✅ 准备完成').waitFor()
}

const daysLeft = async (page) => Number((await page.getByTestId('days-left').innerText()).match(/\d+/)[0])

// The page reads "剩余0天" until its bars have come; the loading note may not even be up yet.
async function onBattle(page) {
  await page.waitForURL(/#\/pages\/p\/battle\/battle/, { timeout: 30000 })
  await until(async () => (await daysLeft(page)) > 0, 'the battle bars', 60000)
  await page.getByText('数据加载中...').waitFor({ state: 'detached', timeout: 60000 })
}

async function nextBar(page) {
  const days = await daysLeft(page)
  await until(async () => (await daysLeft(page)) < days, 'the next bar', 30000)
}

async function buyThenSell(page) {
  await nextBar(page)
  await page.getByRole('button', { name: '买入', exact: true }).click()
  await until(() => page.getByRole('button', { name: '买入', exact: true }).isDisabled(), 'the buy to go through')
  await nextBar(page)
  await nextBar(page)
  await page.getByRole('button', { name: '卖出', exact: true }).click()
  await until(() => page.getByRole('button', { name: '卖出', exact: true }).isDisabled(), 'the sale to go through')
}

async function resultOf(page) {
  await page.waitForURL(/#\/pages\/p\/result\/result/, { timeout: BATTLE_MS })
  const read = async (id) => (await page.getByTestId(id).innerText()).trim()
  return { verdict: await read('verdict'), own: await read('own-return'), rival: (await read('rival-return')).replace(/ \(.*\)$/, '') }
}

test('two users matched tip each other, both trade and reach the same verdict; a user alone plays a bot', async () => {
  const [alice, bob] = await Promise.all([signedUp('pka', '甲方交易员'), signedUp('pkb', '乙方交易员')])
  await Promise.all([quickMatch(alice), quickMatch(bob)])
  await Promise.all([startWhenMatched(alice), startWhenMatched(bob)])
  assert.equal(await alice.getByTestId('opponent-name').innerText(), '乙方交易员')
  await Promise.all([onBattle(alice), onBattle(bob)])

  // A rose from alice's sign-in points: the service moves them and bob's page announces it.
  assert.equal((await pointsCall(alice, 'signin.php', { type: 'sign' })).code, 0)
  await alice.getByRole('button', { name: '⚡ 互动' }).click()
  await alice.getByRole('button', { name: '🌹 玫瑰 · 10分' }).click()
  await alice.getByRole('dialog', { name: '确认打赏' }).getByRole('button', { name: '送出' }).click()
  await bob.getByText('甲方交易员 送来 🌹玫瑰（+10积分）').waitFor()
  assert.deepEqual([await pointsOf(alice), await pointsOf(bob)], [0, 10])

  // Only now does a third user come, alone: a bot answers within the matching wait.
  const carol = await signedUp('pkc', '丙方交易员')
  await quickMatch(carol)
  await startWhenMatched(carol)
  await onBattle(carol)

  await alice.screenshot({ path: artifactPath('battle-run.png') })
  await Promise.all([buyThenSell(alice), buyThenSell(carol)])
  await until(async () => (await bob.getByTestId('rival-rate').innerText()) !== '0.00%', "alice's trades on bob's page", 30000)

  const [a, b, c] = await Promise.all([resultOf(alice), resultOf(bob), resultOf(carol)])
  await alice.screenshot({ path: artifactPath('battle-result.png'), fullPage: true })
  assert.equal(a.own, b.rival, "alice's return as both see it")
  assert.equal(a.rival, b.own, "bob's return as both see it")
  if (a.own === a.rival) assert.equal(a.verdict, b.verdict, 'a tie reads alike on both sides')
  else assert.deepEqual([a.verdict, b.verdict].sort(), ['胜', '输'].sort(), 'one wins, the other loses')
  assert.match(c.verdict, /\S/, 'the bot battle has a verdict')

  // Both history pages list the battle with the same verdict.
  for (const [page, verdict] of [[alice, a.verdict], [bob, b.verdict]]) {
    await page.getByRole('button', { name: '📈 复盘分析' }).click()
    await page.waitForURL(/#\/pages\/p\/history\/history/)
    const row = page.getByTestId('history-row').first()
    await row.waitFor()
    assert.match(await row.innerText(), new RegExp(verdict))
    assert.equal(await page.getByTestId('stat-total').innerText(), '1')
  }
  await Promise.all([alice, bob, carol].map((p) => p.context().close()))
})

test('an invitation by code: the friend joins through the link, and a player who leaves loses by quitting', async () => {
  const [host, friend] = await Promise.all([signedUp('pkh', '邀请人'), signedUp('pkf', '好友甲')])
  await openBattleEntry(host)
  await host.getByRole('button', { name: /好友对战/ }).click()
  await host.getByRole('dialog', { name: '设置训练目标' }).getByRole('button', { name: '开始训练' }).click()
  await host.waitForURL(/#\/pages\/p\/invite\/invite/)
  // The code shows once the service's invitation call has answered.
  const code = await until(async () => (await host.getByTestId('invite-code').innerText()).trim(), 'the service to issue a code')
  // The QR picture comes from the service's QR call and reads back to the battle link.
  const picture = await fetch((await host.getByTestId('invite-qr').getAttribute('src')).replace('http://127.0.0.1:8780/', stack.service.url))
  assert.equal(picture.headers.get('content-type'), 'image/png')
  const dir = mkdtempSync(join(tmpdir(), 'battle-qr-'))
  writeFileSync(join(dir, 'qr.png'), Buffer.from(await picture.arrayBuffer()))
  const read = spawnSync('zbarimg', ['--raw', '-q', join(dir, 'qr.png')], { encoding: 'utf8' })
  rmSync(dir, { recursive: true, force: true })
  // The link leads to the client itself, whose start takes the code to the matching page.
  const link = read.stdout.trim()
  assert.ok(link.startsWith(`${stack.serve.origin}/`), link)
  assert.match(link, new RegExp(`[?&]battle_code=${encodeURIComponent(code)}$`))
  await host.getByRole('button', { name: /复制专属链接/ }).click()
  assert.equal(await until(() => host.evaluate(() => navigator.clipboard.readText()), 'the copied link'), link)
  await host.getByText('⏳ 邀请已发出').waitFor()
  await host.getByRole('button', { name: '去匹配页等待 →' }).click()
  await host.getByText('邀请已发出，等待好友接受...').waitFor()

  await friend.goto(link)
  const invitation = friend.getByRole('dialog', { name: '🎮 好友邀请你对战' })
  await invitation.getByRole('button', { name: '确认加入' }).click()
  await Promise.all([startWhenMatched(host), startWhenMatched(friend)])
  assert.equal(await friend.getByTestId('opponent-name').innerText(), '邀请人')
  await Promise.all([onBattle(host), onBattle(friend)])

  await host.getByRole('button', { name: '‹ 退出' }).click()
  await host.getByRole('dialog', { name: '提示' }).getByRole('button', { name: '结束对战' }).click()
  await host.waitForURL(/#\/pages\/index\/index/)
  await until(async () => (await friend.getByTestId('rival-rate').innerText()).includes('(对手退出)'), 'the quit on the friend\'s page', 30000)
  await Promise.all([host, friend].map((p) => p.context().close()))
})
