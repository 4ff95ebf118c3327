// A small W3C WebDriver client for Debian's WebKitWebDriver, which drives WebKitGTK's MiniBrowser:
// the engine the desktop window runs. Elements are found by what the user reads, as in the
// Chromium tests, and clicked with the driver's real input events (a covered control fails).
import { spawn } from 'node:child_process'
import { createServer } from 'node:net'

const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser'
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf'

function freePort() {
  return new Promise((resolvePort, reject) => {
    const probe = createServer()
    probe.once('error', reject)
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address()
      probe.close(() => resolvePort(port))
    })
  })
}

// Runs in the page: the visible element under `scope` whose text matches, innermost first.
function findInPage(selector, scope, pattern, flags, exact) {
  const visible = (node) => {
    const box = node.getBoundingClientRect()
    return box.width > 0 && box.height > 0 && getComputedStyle(node).visibility !== 'hidden'
  }
  const roots = scope ? [...document.querySelectorAll(scope)].filter(visible) : [document]
  const wanted = new RegExp(pattern, flags)
  // The name a user reads: text outside what is hidden from assistive technology (key hints).
  const text = (node) => {
    if (node.hasAttribute('aria-label')) return node.getAttribute('aria-label')
    const walker = document.createTreeWalker(node, NodeFilter.SHOW_TEXT)
    let all = ''
    while (walker.nextNode()) if (!walker.currentNode.parentElement.closest('[aria-hidden=true]')) all += walker.currentNode.data
    return all.replace(/\s+/g, ' ').trim()
  }
  const hits = roots
    .flatMap((root) => [...root.querySelectorAll(selector)])
    .filter((node) => visible(node) && (exact ? text(node) === pattern : wanted.test(text(node))))
  return hits.find((hit) => !hits.some((other) => other !== hit && hit.contains(other))) ?? null
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

// `env` reaches the browser too: e.g. WEBKIT_DISABLE_COMPOSITING_MODE for a side-by-side figure;
// `args` are MiniBrowser's own (its settings, e.g. --enable-2d-canvas-acceleration=false).
export async function startWebKit({ width = 1280, height = 820, env = {}, args = [] } = {}) {
  const port = await freePort()
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore', env: { ...process.env, ...env } })
  const base = `http://127.0.0.1:${port}`
  const send = async (method, path, body) => {
    const response = await fetch(`${base}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    })
    const answer = await response.json()
    if (answer.value?.error) throw new Error(`${method} ${path}: ${answer.value.error}: ${answer.value.message}`)
    return answer.value
  }
  let created
  for (let tries = 0; !created; tries++) {
    try {
      created = await send('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation', ...args] } } },
      })
    } catch (error) {
      if (tries > 100) throw error
      await sleep(200) // the driver is still starting
    }
  }
  const session = `/session/${created.sessionId}`
  await send('POST', `${session}/window/rect`, { width, height })

  const browser = {
    version: created.capabilities.browserVersion,
    // The driver's process: the browser and its web and network processes run below it.
    driverPid: driver.pid,
    go: (url) => send('POST', `${session}/url`, { url }),
    url: () => send('GET', `${session}/url`),
    evaluate: (script, ...args) => send('POST', `${session}/execute/sync`, { script, args }),
    /** Runs an async function's source in the page with `args`; answers what it resolves to. */
    evaluateAsync: (fn, ...args) => send('POST', `${session}/execute/async`, {
      script: `const done = arguments[arguments.length - 1]; (${fn})(...[...arguments].slice(0, -1)).then(done, (e) => done({ error: String(e) }))`,
      args,
    }),
    /** An element found by `find`, as a script argument. */
    ref: (element) => ({ [ELEMENT]: element }),
    screenshot: async () => Buffer.from(await send('GET', `${session}/screenshot`), 'base64'),

    /** Waits until `condition` (async, in the test) is truthy. */
    async until(condition, what, timeoutMs = 20000) {
      const end = Date.now() + timeoutMs
      for (;;) {
        const value = await condition().catch(() => null)
        if (value) return value
        if (Date.now() > end) throw new Error(`WebKit: timed out waiting for ${what}`)
        await sleep(100)
      }
    },

    /**
     * The element matching `text` (a string matches exactly, a RegExp anywhere in the text), among
     * `selector` (buttons by default) inside `scope`, waited for.
     */
    async find(text, { selector = 'button, [role=button]', scope = null, timeoutMs } = {}) {
      const exact = typeof text === 'string'
      const [pattern, flags] = exact ? [text, ''] : [text.source, text.flags]
      return browser.until(async () => {
        const found = await browser.evaluate(`return (${findInPage})(...arguments)`, selector, scope, pattern, flags, exact)
        return found?.[ELEMENT]
      }, `"${text}"`, timeoutMs)
    },

    /** Clicks the element `find` gives; again if the page re-rendered it in between. */
    async click(text, { timeoutMs = 20000, ...options } = {}) {
      await browser.until(async () => {
        const element = await browser.find(text, { ...options, timeoutMs })
        await send('POST', `${session}/element/${element}/click`, {})
        return true
      }, `a click on "${text}"`, timeoutMs)
    },

    /** Presses a key `times` times in one driver call, as a user holding it down would. */
    async press(key, times = 1) {
      const strokes = Array.from({ length: times }, () => [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }]).flat()
      await send('POST', `${session}/actions`, { actions: [{ type: 'key', id: 'keyboard', actions: strokes }] })
    },

    async waitForText(text, options = {}) {
      await browser.find(text, { selector: '*', ...options })
    },

    async type(css, text) {
      const element = (await send('POST', `${session}/element`, { using: 'css selector', value: css }))[ELEMENT]
      await send('POST', `${session}/element/${element}/clear`, {})
      await send('POST', `${session}/element/${element}/value`, { text })
    },

    async stop() {
      await send('DELETE', session).catch(() => {})
      driver.kill()
    },
  }
  return browser
}
