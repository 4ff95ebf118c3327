// The account's small pages against the real service: an avatar and a nickname that outlive a
// reload, feedback that arrives with its picture, and notices published by the operator's command.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { spawnSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { artifactPath, BUILD, logIn, openClientPage, readClientStorage, ROOT, startStack, until } from './harness.mjs'

const PICTURE = join(ROOT, 'client/static/img/tou.png')
const account = { name: 'profile_user', password: 'profile pass 1', nickname: '资料用户' }
let stack, page

function service(...args) {
  const run = spawnSync(join(BUILD, 'service/chengyue-service'), [...args, '--data-dir', stack.service.dir], { encoding: 'utf8' })
  assert.equal(run.status, 0, run.stderr)
  return run.stdout
}

before(async () => {
  stack = await startStack()
  page = await openClientPage(stack.browser, stack.serve)
  await logIn(page, stack.serve, account, 'signup')
})

after(() => stack?.stop())

/** The "同意" of the permission note, then the system's file chooser given our picture. */
async function pickPicture(opener) {
  await opener()
  await page.getByText('权限申请说明').waitFor()
  const chooser = page.waitForEvent('filechooser')
  await page.getByRole('button', { name: '同意' }).click()
  await (await chooser).setFiles(PICTURE)
}

const loaded = (image) => image.evaluate((img) => img.complete && img.naturalWidth > 0)

async function servicePlayer() {
  const user = await readClientStorage(page, 'userInfo')
  return page.evaluate(async ([openid, token]) => {
    const response = await fetch('http://127.0.0.1:8780/news/getplayersInfo.php', {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'X-Session-Token': token },
      body: JSON.stringify({ openid }),
    })
    return (await response.json()).data
  }, [user.openid, user.session_token])
}

test('the profile takes a new avatar, nickname and motto, and the "my" page shows them after a reload', async () => {
  await page.getByRole('button', { name: '我的' }).click()
  await page.getByText('个人资料 ›').click()
  await page.getByText('我的账号ID').waitFor()

  await pickPicture(() => page.getByRole('button', { name: '更换头像' }).click())
  await page.getByText('头像更新成功').waitFor()
  const avatar = (await readClientStorage(page, 'userInfo')).avatar_url
  assert.match(avatar, /^\/\/127\.0\.0\.1:8780\/uploads\/[0-9a-f]{32}\.png$/)
  assert.equal((await servicePlayer()).avatar_url, avatar, 'the avatar is on the service\'s record')

  await page.getByLabel('昵称').fill('新的<b>昵称</b>')
  await page.getByText('投资格言').click()
  const motto = page.getByRole('textbox', { name: '投资格言' })
  await motto.fill('稳'.repeat(32))
  await page.getByText('格言不能超过31个字符').waitFor()
  assert.equal(await motto.inputValue(), '稳'.repeat(31))
  await page.getByRole('button', { name: '确定修改' }).click()
  await page.getByText('稳'.repeat(31)).waitFor()
  await until(async () => (await servicePlayer()).nickname === '新的<b>昵称</b>', 'the nickname on the service', 20000)

  await page.goto(`${stack.serve.origin}/index.html#/pages/my/my`)
  await page.reload()
  const shown = page.locator('.my img.avatar')
  await until(() => loaded(shown), 'the uploaded avatar to load')
  assert.equal(await shown.getAttribute('src'), avatar)
  await page.getByText('新的<b>昵称</b>').waitFor()
  assert.equal(await page.locator('.my b', { hasText: '昵称' }).count(), 0, 'a nickname is text, never markup')
  await page.screenshot({ path: artifactPath('my-with-avatar.png') })
})

test('feedback with a picture reaches the service, picture and all', async () => {
  await page.goto(`${stack.serve.origin}/index.html#/pages/m/feedback/feedback`)
  await page.getByText('您的每一个建议都很重要').waitFor()
  await page.getByText('版本号：1.0.6').waitFor()
  await page.getByRole('radio', { name: '程序错误' }).click()
  await page.getByLabel('反馈内容').fill('复盘页的缩放偶尔失灵')
  await pickPicture(() => page.getByRole('button', { name: '添加图片' }).click())
  await until(() => loaded(page.locator('.thumb img')), 'the thumbnail')
  await page.screenshot({ path: artifactPath('feedback-filled.png') })
  await page.getByRole('button', { name: '提交反馈' }).click()
  await page.getByText('✅ 提交成功').waitFor()
  await page.getByRole('button', { name: '知道了' }).click()
  await page.waitForURL((url) => !url.hash.includes('feedback'))

  const rows = service('feedback', 'list').trim().split('\n').map((line) => JSON.parse(line))
  assert.equal(rows.length, 1)
  assert.equal(rows[0].type, '程序错误')
  assert.equal(rows[0].text, '复盘页的缩放偶尔失灵')
  assert.equal(rows[0].images.length, 1)
  const stored = readFileSync(join(stack.service.dir, 'uploads', rows[0].images[0]))
  assert.ok(stored.equals(readFileSync(PICTURE)), 'the stored picture is the picked one')
})

test('notices published by the operator show newest first, five a page, as text', async () => {
  for (let i = 1; i <= 4; i++) service('notice', 'add', `运营通知${i}`, `摘要${i}`, `第${i}条正文`)
  service('notice', 'add', '--important', '<b>维护</b>', '今晚维护', '维护正文\n第二行')
  await page.goto(`${stack.serve.origin}/index.html#/pages/m/notice/notice`)
  await page.getByText('📢 系统通知').waitFor()
  const titles = page.locator('.notice-title')
  await until(async () => (await titles.count()) === 5, 'the first page of notices')
  assert.deepEqual(await titles.allInnerTexts(), ['❗<b>维护</b>', '📌运营通知4', '📌运营通知3', '📌运营通知2', '📌运营通知1'])
  assert.equal(await page.locator('.page-number').innerText(), '1/2')
  await page.getByRole('button', { name: '下一页 ›' }).click()
  assert.equal(await page.locator('.page-number').innerText(), '2/2')
  assert.equal(await titles.count(), 2)
  await page.getByRole('button', { name: '‹ 上一页' }).click()
  await until(async () => (await page.locator('.page-number').innerText()) === '1/2', 'back on the first page')

  await titles.first().click()
  await page.getByText('维护正文').waitFor()
  assert.equal(await page.locator('.content').innerText(), '维护正文\n第二行')
  await page.goto(`${stack.serve.origin}/index.html#/pages/m/detail/detail?id=999`)
  await page.getByText('通知不存在').waitFor()

  await page.goto(`${stack.serve.origin}/index.html#/pages/m/profile/profile`)
  await until(async () => (await page.locator('.unread:visible').innerText()) === '7', 'the notice count on the profile')
})
