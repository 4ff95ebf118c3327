// The main flows in the engine users run: WebKitGTK (MiniBrowser through WebKitWebDriver) under
// Xvfb, against our serve tool and the real service. Sign up, a random run from the home page to
// the summary with a buy and a sell, the record on the service; the settings round trip choosing
// landscape, which the next run opens.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { writeFileSync } from 'node:fs'
import { artifactPath, startServe, startService, storageInPage } from '../e2e/harness.mjs'
import { startWebKit } from './webdriver.mjs'

const ARROW_RIGHT = '\uE014'
const noDisplay = !process.env.DISPLAY && 'needs an X display (run under xvfb-run)'
let service, serve, webkit
const account = { name: `wk${Date.now() % 1_000_000}`, password: 'secret-pass-1', nickname: '引擎交易员' }

before(async () => {
  if (noDisplay) return
  // The client calls the service at its built-in address; MiniBrowser cannot reroute it.
  service = await startService({ atClientAddress: true })
  serve = await startServe()
  webkit = await startWebKit()
})

after(async () => {
  await webkit?.stop()
  await serve?.stop()
  await service?.stop()
})

const storage = (key) => webkit.evaluateAsync(storageInPage, key)
const hash = async () => decodeURIComponent(new URL(await webkit.url()).hash)
const heldLots = async () => {
  const text = await webkit.evaluate("return [...document.querySelectorAll('*')].map((n) => n.textContent).find((t) => /^持股:? ?[\\d.]+手$/.test(t.trim())) ?? ''")
  return Number(text.match(/([\d.]+)手/)?.[1] ?? NaN)
}

async function shot(name) {
  writeFileSync(artifactPath(`webkit-${name}.png`), await webkit.screenshot())
}

async function signUp() {
  await webkit.go(`${serve.origin}/index.html`)
  await webkit.click('微信登录')
  await webkit.click('我已阅读并同意', { selector: '*' })
  await webkit.click('微信扫码登录')
  await webkit.until(async () => (await webkit.url()).startsWith('http://127.0.0.1:8780/login'), 'the login page')
  const form = 'form:has(input[name=mode][value=signup])'
  await webkit.type(`${form} input[name=name]`, account.name)
  await webkit.type(`${form} input[name=password]`, account.password)
  await webkit.type(`${form} input[name=nickname]`, account.nickname)
  await webkit.click(/./, { scope: form })
  await webkit.until(async () => (await hash()) === '#/pages/index/index', 'back on the home page')
  await webkit.waitForText(account.nickname)
}

// The random bar may sit at its price limit, where the order is refused and the dialog stays open:
// cancel, step to the next bar and try again.
async function tradeOnSomeBar(side, position, done, stepLabel) {
  for (let tries = 1; ; tries++) {
    await webkit.click(side)
    await webkit.click(position, { scope: '[role=dialog]' })
    try {
      return await webkit.until(done, `the ${side} order on one of five bars`, 3000)
    } catch (error) {
      if (tries === 5) throw error
    }
    await webkit.click('取消', { scope: '[role=dialog]', timeoutMs: 2000 }).catch(() => {})
    await webkit.click(stepLabel)
  }
}

async function randomRun(layout, stepLabel) {
  await webkit.click('首页')
  await webkit.click('随机训练', { selector: '*' })
  await webkit.click(/一键随机训练/)
  await webkit.click('开始训练', { scope: '[role=dialog]' })
  await webkit.until(async () => (await hash()).startsWith(`#/pages/chart/${layout}?`), `the ${layout} chart`)
  await webkit.waitForText(/^进度 1\/\d+$/, { timeoutMs: 30000 })

  await tradeOnSomeBar('买入', '50%', async () => (await heldLots()) > 0, stepLabel)
  await webkit.click(stepLabel)
  await tradeOnSomeBar('卖出', '100%', async () => (await heldLots()) === 0, stepLabel)
  await shot(`chart-${layout}`)
  const onSummary = async () => (await hash()).startsWith('#/pages/summary/summary')
  await webkit.until(async () => (await onSummary()) || void (await webkit.press(ARROW_RIGHT, 10)), 'the summary page', 120000)
  await webkit.waitForText('核心表现指标')
  await shot(`summary-${layout}`)
}

test('WebKitGTK: sign up, a random run to the summary, the record on the service', { skip: noDisplay }, async () => {
  await signUp()
  await randomRun('portrait', /天剩余/)
  const last = await storage('results')
  assert.equal(last.tradeCount, 2)
  const user = await storage('userInfo')
  await webkit.until(async () => {
    const book = await webkit.evaluateAsync(async (openid, token) => {
      const answer = await fetch('http://127.0.0.1:8780/new_allResults.php', {
        method: 'POST',
        headers: { 'content-type': 'application/json', 'X-Session-Token': token },
        body: JSON.stringify({ action: 'read', openid }),
      })
      return (await answer.json()).allResults
    }, user.openid, user.session_token)
    return Object.values(JSON.parse(book || '{}')).flat().some((r) => r.session_id === last.session_id)
  }, 'the record on the service', 20000)
})

test('WebKitGTK: landscape chosen in the settings is kept and opens the landscape chart', { skip: noDisplay }, async () => {
  let loads = 0
  const openSettings = async () => {
    // A new query loads a new document; the driver waits for it (a reload it would not).
    await webkit.go(`${serve.origin}/index.html?load=${++loads}#/pages/my/my`)
    await webkit.click('训练设置', { selector: '*' })
  }
  await openSettings()
  await webkit.click('横屏')
  await webkit.click('保存设置')
  await webkit.waitForText('设置保存成功')
  await openSettings() // a fresh page reads what was saved
  const landscape = await webkit.find('横屏')
  assert.ok(await webkit.evaluate('return arguments[0].classList.contains("on")', webkit.ref(landscape)))
  await webkit.click('返回')
  await randomRun('landscape', /剩余/)
  assert.equal((await storage('userInfo')).trainCount, 2)
})
