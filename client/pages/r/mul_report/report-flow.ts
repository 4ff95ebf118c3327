// The report hub's waiting rules: polling for the written report, asking for the PDF's address,
// and the saved file's name. Plain functions over an `ask` and a `sleep`, so tests need no timers.

export const REPORT_ATTEMPTS = 40
export const REPORT_POLL_MS = 4000
export const PDF_ATTEMPTS = 10
export const PDF_RETRY_MS = 1000
export const TIMEOUT_MESSAGE = '报告加载超时，请重新加载'
/** Written with an ASCII comma where the service gives an answer the hub cannot read. */
export const UNREADABLE_MESSAGE = '报告加载超时,请重新加载'

export const QUOTES = [
  '计划你的交易，交易你的计划。',
  '截断亏损，让利润奔跑。',
  '交易的不是标的，而是你的情绪。',
  '风险控制永远是第一位的。',
  '耐心是投资者最好的美德。',
  '市场永远是对的，错的只有自己。',
  '知者不惑，仁者不忧，勇者不惧。',
  '行情总在绝望中诞生，在犹豫中成长。',
] as const

export interface ReportAnswer {
  has_report?: boolean
  report_url?: string
  report_status?: string
  message?: string
}

export interface PdfAnswer {
  code?: number
  pdf_url?: string
}

export type Sleep = (ms: number) => Promise<void>

export type ReportOutcome = { url: string } | { error: string } | { stopped: true }

/**
 * Polls until the report is written; a service that says why it cannot write one is believed.
 * `stopped` ends the wait early (the user left the page).
 */
export async function pollReport(ask: () => Promise<ReportAnswer>, sleep: Sleep, stopped: () => boolean = () => false): Promise<ReportOutcome> {
  for (let attempt = 1; attempt <= REPORT_ATTEMPTS; attempt++) {
    if (stopped()) return { stopped: true }
    const answer: ReportAnswer = await ask().catch(() => ({ report_status: 'error' }))
    if (answer?.has_report === true) return { url: String(answer.report_url ?? '') }
    if (answer?.report_status === 'generating') {
      if (attempt === REPORT_ATTEMPTS) break
      await sleep(REPORT_POLL_MS)
      continue
    }
    const said = answer?.report_status === 'error' && typeof answer.message === 'string' ? answer.message : ''
    return { error: said || UNREADABLE_MESSAGE }
  }
  return { error: TIMEOUT_MESSAGE }
}

/** The PDF's address; rejects with the time-out message after the last attempt. */
export async function pdfAddress(ask: () => Promise<PdfAnswer>, sleep: Sleep): Promise<string> {
  for (let attempt = 1; attempt <= PDF_ATTEMPTS; attempt++) {
    const answer = await ask().catch(() => null)
    if (answer?.code === 0 && answer.pdf_url) return answer.pdf_url
    if (attempt < PDF_ATTEMPTS) await sleep(PDF_RETRY_MS)
  }
  throw new Error(TIMEOUT_MESSAGE)
}

export function reportFileName(sessionId: string, nowMs: number): string {
  return `澄岳训练营训练报告_${sessionId || nowMs}.pdf`
}

/** The period's run ids as the records page passes them: comma-joined. */
export function sessionIdList(text: string | undefined): string[] {
  return (text ?? '').split(',').filter((id) => id !== '')
}
