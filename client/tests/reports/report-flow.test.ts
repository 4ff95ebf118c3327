import { describe, expect, it } from 'vitest'
import {
  pdfAddress,
  pollReport,
  REPORT_ATTEMPTS,
  reportFileName,
  sessionIdList,
  TIMEOUT_MESSAGE,
  UNREADABLE_MESSAGE,
  type ReportAnswer,
} from '../../pages/r/mul_report/report-flow'

function asker<T>(answers: (T | Error)[]) {
  let i = 0
  const ask = () => {
    const next = answers[Math.min(i++, answers.length - 1)]
    return next instanceof Error ? Promise.reject(next) : Promise.resolve(next)
  }
  return { ask, calls: () => i }
}

function sleeper() {
  const waits: number[] = []
  return { sleep: async (ms: number) => void waits.push(ms), waits }
}

const generating: ReportAnswer = { has_report: false, report_status: 'generating' }

describe('pollReport', () => {
  it.each([
    ['written at once', [{ has_report: true, report_url: 'u' }], { url: 'u' }, 0],
    ['generating three times, then written', [generating, generating, generating, { has_report: true, report_url: 'u' }], { url: 'u' }, 3],
    ['an answer without report_status', [{ has_report: false }], { error: UNREADABLE_MESSAGE }, 0],
    ['a transport failure', [new Error('down')], { error: UNREADABLE_MESSAGE }, 0],
    ['the service says why it cannot write one', [{ report_status: 'error', message: '未找到该训练记录' }], { error: '未找到该训练记录' }, 0],
  ])('%s', async (_name, answers, outcome, waits) => {
    const { ask } = asker<ReportAnswer>(answers as (ReportAnswer | Error)[])
    const { sleep, waits: slept } = sleeper()
    expect(await pollReport(ask, sleep)).toEqual(outcome)
    expect(slept).toEqual(Array(waits).fill(4000))
  })

  it('stops on the 40th "generating" with the time-out message', async () => {
    const { ask, calls } = asker([generating])
    const { sleep, waits } = sleeper()
    expect(await pollReport(ask, sleep)).toEqual({ error: TIMEOUT_MESSAGE })
    expect(calls()).toBe(REPORT_ATTEMPTS)
    expect(waits).toHaveLength(REPORT_ATTEMPTS - 1)
  })

  it('asks no more once the page is left', async () => {
    const { ask, calls } = asker([generating])
    const { sleep } = sleeper()
    // The page is left while the second answer is awaited.
    expect(await pollReport(ask, sleep, () => calls() === 2)).toEqual({ stopped: true })
    expect(calls()).toBe(2)
  })
})

describe('pdfAddress', () => {
  it('retries a second apart until the address comes', async () => {
    const { ask } = asker([{ code: 1 }, new Error('down'), { code: 0, pdf_url: 'p' }])
    const { sleep, waits } = sleeper()
    expect(await pdfAddress(ask, sleep)).toBe('p')
    expect(waits).toEqual([1000, 1000])
  })

  it('gives up after ten attempts', async () => {
    const { ask, calls } = asker([{ code: 0 }])
    const { sleep } = sleeper()
    await expect(pdfAddress(ask, sleep)).rejects.toThrow(TIMEOUT_MESSAGE)
    expect(calls()).toBe(10)
  })
})

describe('file name and period ids', () => {
  it.each([
    ['abc', 5, '澄岳训练营训练报告_abc.pdf'],
    ['', 1700000000000, '澄岳训练营训练报告_1700000000000.pdf'],
  ])('session %j', (id, now, name) => expect(reportFileName(id, now)).toBe(name))

  it('splits the comma-joined ids and drops blanks', () => {
    expect(sessionIdList('a,,b')).toEqual(['a', 'b'])
    expect(sessionIdList(undefined)).toEqual([])
  })
})
