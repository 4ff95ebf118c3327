// Which report the evaluation page shows and the "get_report" body that asks for it.

export type ReportType = 'daily' | 'final' | 'baseline'

export interface ReportQuery {
  userid: string
  sessionId: string
  type: ReportType
  dayNumber: number
}

const text = (value: unknown): string => (value === undefined || value === null ? '' : String(value))

/** The page query: `reportType` or `type` ("daily" when neither), day 1 when missing. */
export function readReportQuery(query: Record<string, unknown>, storedUserid: string): ReportQuery {
  const type = text(query.reportType) || text(query.type) || 'daily'
  const day = parseInt(text(query.dayNumber), 10)
  return {
    userid: text(query.userid) || storedUserid,
    sessionId: text(query.sessionId),
    type: type === 'final' || type === 'baseline' ? type : 'daily',
    dayNumber: Number.isFinite(day) ? day : 1,
  }
}

/** The body of "get_report": no session for a baseline or when none is known. */
export function reportBody(q: ReportQuery): Record<string, unknown> {
  return {
    userid: q.userid,
    type: q.type,
    ...(q.type !== 'baseline' && q.sessionId ? { sessionId: q.sessionId } : {}),
    day: q.dayNumber,
  }
}

/** The report in a successful answer: `data.report` when present, else `data`. */
export const reportData = (data: any): Record<string, any> => {
  const report = data && typeof data === 'object' && data.report && typeof data.report === 'object' ? data.report : data
  return report && typeof report === 'object' ? report : {}
}

const two = (n: number): string => String(n).padStart(2, '0')

/** The shown report time: local year-month-day hours:minutes. */
export const reportTime = (now: Date): string =>
  `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())} ${two(now.getHours())}:${two(now.getMinutes())}`
