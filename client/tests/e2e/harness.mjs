// Shared set-up of the browser tests: our own serve tool (the shell's server without a window)
// and Debian's Chromium driven by playwright-core.
import { spawn, spawnSync } from 'node:child_process'
import { existsSync, mkdtempSync, readFileSync, mkdirSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { createServer } from 'node:net'
import { chromium } from 'playwright-core'

export const ROOT = resolve(import.meta.dirname, '../../..')
export const BUILD = process.env.BUILD_DIR ?? join(ROOT, 'build')
export const ARTIFACTS = join(ROOT, 'artifacts')

const CHROMIUM_FLAGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
]

// Waits until the child prints a line matching `pattern`; returns the match.
function waitForLine(child, pattern, what) {
  return new Promise((resolveLine, reject) => {
    let seen = ''
    const timer = setTimeout(() => reject(new Error(`${what}: no "${pattern}" in ${seen}`)), 15000)
    child.stdout.on('data', (chunk) => {
      seen += chunk
      const match = seen.match(pattern)
      if (match) {
        clearTimeout(timer)
        resolveLine(match)
      }
    })
    child.on('exit', (code) => reject(new Error(`${what} exited with ${code}: ${seen}`)))
  })
}

function portIsFree(port) {
  return new Promise((resolveFree) => {
    const probe = createServer()
    probe.once('error', () => resolveFree(false))
    probe.listen(port, '127.0.0.1', () => probe.close(() => resolveFree(true)))
  })
}

// The service answers cross-origin calls only from the shell's own ports, so the client is
// served from the first free one of them, like the shell does.
async function shellPort() {
  for (let port = 18888; port <= 18899; port++) if (await portIsFree(port)) return port
  throw new Error('ports 18888 to 18899 are all taken')
}

// Serves the embedded client on a free port of the shell's range. Saved files land in `saveDir`.
// `binary`: another build's serve tool (benchmarks comparing builds).
export async function startServe({ binary = join(BUILD, 'shell/chengyue-serve') } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'serve-'))
  const saveDir = join(dir, 'saved')
  mkdirSync(saveDir)
  const scriptPath = join(dir, 'bridge.js')
  const child = spawn(binary, ['--port', String(await shellPort()), '--save-dir', saveDir, '--script-out', scriptPath], {
    stdio: ['ignore', 'pipe', 'inherit'],
  })
  const log = []
  child.stdout.on('data', (chunk) => log.push(...String(chunk).split('\n').filter(Boolean)))
  const [, port] = await waitForLine(child, /listening (\d+)/, 'serve')
  return {
    origin: `http://127.0.0.1:${port}`,
    bridgeScript: readFileSync(scriptPath, 'utf8'),
    saveDir,
    log,
    async stop() {
      child.kill()
      rmSync(dir, { recursive: true, force: true })
    },
  }
}

export async function launchBrowser(extraArgs = []) {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: [...CHROMIUM_FLAGS, ...extraArgs] })
  const newContext = browser.newContext.bind(browser)
  browser.newContext = async (options) => routeToService(await newContext(options))
  browser.newPage = async (options) => (await browser.newContext(options)).newPage()
  return browser
}

export async function until(condition, what, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs
  for (;;) {
    const value = await condition()
    if (value) return value
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`)
    await new Promise((r) => setTimeout(r, 50))
  }
}

export function artifactPath(name) {
  mkdirSync(ARTIFACTS, { recursive: true })
  return join(ARTIFACTS, name)
}

/** The text of a PDF file, as `pdftotext` reads it. */
export function pdfText(path) {
  const run = spawnSync('pdftotext', ['-enc', 'UTF-8', path, '-'], { encoding: 'utf8' })
  if (run.status !== 0) throw new Error(`pdftotext failed: ${run.stderr}`)
  return run.stdout
}

// The real local service, with a fresh database. It takes the address the client is built to
// call, 127.0.0.1:8780, when that is free, so that the browser's cross-origin checks run for
// real; when another run holds it, the service takes a port of its own and every browser context
// made by launchBrowser() sends the client's calls (and the login page) there.
export const SERVICE_ADDRESS = 'http://127.0.0.1:8780'
let servicePort = null

async function spawnService(dir, listen) {
  const portFile = join(dir, 'port')
  rmSync(portFile, { force: true })
  const child = spawn(
    join(BUILD, 'service/chengyue-service'),
    ['serve', '--listen', listen, '--public-url', SERVICE_ADDRESS, '--data-dir', dir, '--port-file', portFile,
      '--demo-stocks', '60'],
    { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, XDG_CONFIG_HOME: dir } },
  )
  let errors = ''
  child.stderr.on('data', (chunk) => (errors += chunk))
  const exited = new Promise((resolveExit) => child.on('exit', resolveExit))
  const started = await until(async () => {
    if (child.exitCode !== null) return { failed: errors }
    return existsSync(portFile) && readFileSync(portFile, 'utf8').trim() !== '' && { port: Number(readFileSync(portFile, 'utf8')) }
  }, 'the service to listen', 120000)
  return { child, exited, ...started }
}

// For a client that cannot be rerouted (the real window): waits while another run holds the
// address, rather than letting the client talk to that run's service.
async function spawnAtClientAddress(dir) {
  for (;;) {
    await until(() => portIsFree(8780), '127.0.0.1:8780 to be free (another run holds it)', 15 * 60_000)
    const service = await spawnService(dir, '127.0.0.1:8780')
    if (!service.failed?.includes('Address already in use')) return service
  }
}

/**
 * The service on a database of its own; `importFiles` (CSV paths) are imported first, as a user
 * does with the import command, so the service serves them instead of the demo market.
 * `atClientAddress`: only at 127.0.0.1:8780, waiting for it when another run holds it.
 */
export async function startService({ importFiles = [], atClientAddress = false } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'service-'))
  if (importFiles.length > 0) {
    const run = spawnSync(join(BUILD, 'service/chengyue-service'), ['import', '--data-dir', dir, ...importFiles], { encoding: 'utf8' })
    if (run.status !== 0) throw new Error(`import failed: ${run.stderr}`)
  }
  let service = atClientAddress ? await spawnAtClientAddress(dir) : await spawnService(dir, '127.0.0.1:8780')
  if (service.failed && !atClientAddress) service = await spawnService(dir, '127.0.0.1:0')
  if (service.failed) throw new Error(`service exited: ${service.failed.slice(-2000)}`)
  servicePort = service.port
  return {
    url: `http://127.0.0.1:${servicePort}/`,
    port: servicePort,
    dir,
    async stop() {
      servicePort = null
      service.child.kill('SIGTERM')
      await service.exited
      rmSync(dir, { recursive: true, force: true })
    },
  }
}

async function routeToService(context) {
  if (servicePort === 8780) return context // the real address: nothing to reroute
  await context.route(`${SERVICE_ADDRESS}/**`, (route) => {
    if (servicePort === null) return route.abort()
    return route.continue({ url: route.request().url().replace(SERVICE_ADDRESS, `http://127.0.0.1:${servicePort}`) })
  })
  // Sockets cannot be rerouted from outside the page: the page opens them on the service's port.
  await context.addInitScript((port) => {
    const Native = window.WebSocket
    window.WebSocket = class extends Native {
      constructor(url, protocols) {
        super(String(url).replace(/^ws:\/\/127\.0\.0\.1:8780(?=\/)/, `ws://127.0.0.1:${port}`), protocols)
      }
    }
  }, servicePort)
  return context
}

/** Runs in the page: a key of the client's storage as the page sees it (IndexedDB first, then localStorage). */
export async function storageInPage(key) {
  const fromDb = await new Promise((resolveRead) => {
    const open = indexedDB.open('chengyue-storage', 1)
    open.onupgradeneeded = () => open.result.createObjectStore('kv')
    open.onsuccess = () => {
      const get = open.result.transaction('kv').objectStore('kv').get(key)
      get.onsuccess = () => resolveRead(get.result)
      get.onerror = () => resolveRead(undefined)
    }
    open.onerror = () => resolveRead(undefined)
  })
  const text = fromDb ?? localStorage.getItem(key)
  return text == null ? '' : JSON.parse(text)
}

export const readClientStorage = (page, key) => page.evaluate(storageInPage, key)

/** The service's copy of the record book, read with the signed-in user's own session. */
export async function serviceBook(page) {
  const user = await readClientStorage(page, 'userInfo')
  const answer = await page.evaluate(async ([openid, token]) => {
    const response = await fetch('http://127.0.0.1:8780/new_allResults.php', {
      method: 'POST',
      headers: { 'content-type': 'application/json', 'X-Session-Token': token },
      body: JSON.stringify({ action: 'read', openid }),
    })
    return response.json()
  }, [user.openid, user.session_token])
  return JSON.parse(answer.allResults || '{}')
}

/** Writes a key straight into the client's IndexedDB store (read by the client at its next start). */
export async function writeClientDatabase(page, key, value) {
  await page.evaluate(async ([k, v]) => {
    await new Promise((resolveWrite, reject) => {
      const open = indexedDB.open('chengyue-storage', 1)
      open.onupgradeneeded = () => open.result.createObjectStore('kv')
      open.onsuccess = () => {
        const tx = open.result.transaction('kv', 'readwrite')
        tx.objectStore('kv').put(JSON.stringify(v), k)
        tx.oncomplete = resolveWrite
        tx.onerror = () => reject(tx.error)
      }
    })
  }, [key, value])
}

/** A fresh browser profile with the shell's bridge script, on the client's start page (or `route`). */
export async function openClientPage(browser, serve, route = '') {
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 } })
  await context.addInitScript(serve.bridgeScript)
  const page = await context.newPage()
  page.on('pageerror', (error) => console.error('page error:', error.message))
  await page.goto(`${serve.origin}/index.html${route ? `#${route}` : ''}`)
  return page
}

/** Logs in through the service's login page, as a user would: `mode` is "signup" or "signin". */
export async function logIn(page, serve, account, mode) {
  await page.getByRole('button', { name: '微信登录' }).first().click()
  await page.getByText('我已阅读并同意').click()
  await page.getByRole('button', { name: '微信扫码登录' }).click()
  await page.waitForURL(/127\.0\.0\.1:8780\/login/)
  const form = page.locator('form', { has: page.locator(`input[name=mode][value=${mode}]`) })
  await form.locator('input[name=name]').fill(account.name)
  await form.locator('input[name=password]').fill(account.password)
  if (mode === 'signup') await form.locator('input[name=nickname]').fill(account.nickname)
  await form.getByRole('button').click()
  await page.waitForURL(new RegExp(`^${serve.origin}/index\\.html#/pages/index/index$`))
  await page.getByText(account.nickname).first().waitFor()
}

/** What one test file needs: the service, our serve tool and a browser; `stop()` ends all three. */
export async function startStack(serviceOptions) {
  const service = await startService(serviceOptions)
  const serve = await startServe()
  const browser = await launchBrowser()
  return {
    service,
    serve,
    browser,
    async stop() {
      await browser.close()
      await serve.stop()
      await service.stop()
    },
  }
}

/** A stack with one page whose user has just signed up as `account`; `stop()` ends it all. */
export async function startSignedUp(account) {
  const stack = await startStack()
  const page = await openClientPage(stack.browser, stack.serve)
  await logIn(page, stack.serve, account, 'signup')
  return { ...stack, page }
}

// A hash-only change does not reload the client, so a route is opened by a reload.
export async function openRoute(page, serve, route) {
  await page.goto(`${serve.origin}/index.html#/${route}`)
  await page.reload()
}

/** A camp call ("instructor/index.php") with the signed-in user's own session and `userid`. */
export async function campCall(page, action, body = {}) {
  const user = await readClientStorage(page, 'userInfo')
  return page.evaluate(
    async ([a, b, token]) => {
      const response = await fetch(`http://127.0.0.1:8780/instructor/index.php?action=${a}`, {
        method: 'POST',
        headers: { 'content-type': 'application/json', 'X-Session-Token': token },
        body: JSON.stringify(b),
      })
      return response.json()
    },
    [action, { userid: user.userid, ...body }, user.session_token],
  )
}

/** Lots held in a training run, as the run's account line shows them. */
export const heldLots = async (page) => Number((await page.getByText(/^持股:? ?[\d.]+手$/).innerText()).match(/([\d.]+)手/)[1])

// The random bar may sit at its price limit, where the order is refused and the dialog stays open:
// cancel, step to the next bar and try again.
export async function tradeOnSomeBar(page, step, side, position, done) {
  for (let tries = 1; ; tries++) {
    await page.getByRole('button', { name: side, exact: true }).click()
    const dialog = page.getByRole('dialog', { name: `选择${side}仓位` })
    await dialog.getByRole('button', { name: position }).click()
    try {
      return await until(done, `the ${side} order on one of five bars`, 3000)
    } catch (error) {
      if (tries === 5) throw error
    }
    await dialog.getByRole('button', { name: '取消' }).click({ timeout: 2000 }).catch(() => {})
    await step.click()
  }
}
