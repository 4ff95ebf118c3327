// The report hub's service calls. The service writes the report from its own copy of the records:
// it is told which run (or which runs, for a period) and what kind of report is wanted.
import { requestPostJSON } from '../../../app/request'
import type { PdfAnswer, ReportAnswer } from './report-flow'

export interface ReportRequest {
  openid: string
  session_id: string
  question: string
  productId: string
  /** A period report's runs. */
  session_ids?: string[]
}

export function getReport(request: ReportRequest): Promise<ReportAnswer> {
  const data: Record<string, unknown> = { ...request }
  if (!request.session_ids?.length) delete data.session_ids
  return requestPostJSON({ url: 'report/new_get_report.php', data })
}

export function getPdf(openid: string, sessionId: string): Promise<PdfAnswer> {
  return requestPostJSON({ url: 'report/get_pdf.php', data: { openid, session_id: sessionId } })
}
