// hqchart's formula engine (the Chinese charting conventions: 通达信-style MA, EMA, SMA, HHV, LLV, STD)
// run over our bars, as an independent reference for the indicator cross-check. Its Node build is a
// plain script; it is evaluated in a sandbox with a silent console and no network module.
import { readFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { dirname, join } from 'node:path'
import { createContext, runInContext } from 'node:vm'
import type { Bar } from '../../chart/bar'

interface HqOutput {
  Name: string
  Data: Array<number | null | undefined>
}

interface HqSandbox {
  ChartData: new () => { Data: unknown[]; Period: number; Right: number }
  HistoryData: new () => Record<string, unknown>
  ScriptIndexConsole: new (options: object) => { ExecuteScript(request: object): void }
  HQ_DATA_TYPE: { KLINE_ID: number }
}

let sandbox: HqSandbox | null = null

function load(): HqSandbox {
  if (sandbox !== null) return sandbox
  const root = dirname(createRequire(import.meta.url).resolve('hqchart/package.json'))
  const source = readFileSync(join(root, 'src/jscommon/umychart.node/umychart.node.js'), 'utf8')
  const silent = { log() {}, warn() {}, info() {}, debug() {}, error() {} }
  const module = { exports: {} }
  const context = {
    module,
    exports: module.exports,
    console: silent,
    setTimeout,
    clearTimeout,
    require: (name: string) => {
      if (name === 'request') return () => {
        throw new Error('hqchart asked for the network')
      }
      throw new Error(`hqchart asked for ${name}`)
    },
  }
  createContext(context)
  runInContext(source, context, { filename: 'umychart.node.js' })
  sandbox = context as unknown as HqSandbox
  return sandbox
}

// Runs one hqchart indicator script over the bars; returns its output lines by name.
export function runHqScript(bars: readonly Bar[], script: string, args: Record<string, number> = {}): Record<string, Array<number | null | undefined>> {
  const hq = load()
  const data = new hq.ChartData()
  data.Data = bars.map(([date, open, close, low, high, volume]) => {
    const item = new hq.HistoryData()
    Object.assign(item, { Date: Number(date), Open: open, Close: close, Low: low, High: high, Vol: volume, Amount: 0, YClose: open })
    return item
  })
  data.Period = 0
  data.Right = 0
  let result: HqOutput[] | null = null
  let failure: unknown = null
  const runner = new hq.ScriptIndexConsole({
    Name: 'CHECK',
    ID: 'CHECK',
    Script: script,
    Args: Object.entries(args).map(([Name, Value]) => ({ Name, Value })),
    ErrorCallback: (error: unknown) => (failure = error),
    FinishCallback: (output: { Out: HqOutput[] }) => (result = output.Out),
  })
  runner.ExecuteScript({ HQDataType: hq.HQ_DATA_TYPE.KLINE_ID, Stock: { Symbol: '000001.sz', Name: 'CHECK' }, Request: { MaxDataCount: bars.length }, Period: 0, Right: 0, Data: data })
  if (failure !== null || result === null) throw new Error(`hqchart script failed: ${String(failure)}`)
  return Object.fromEntries((result as HqOutput[]).map((line) => [line.Name, line.Data]))
}
