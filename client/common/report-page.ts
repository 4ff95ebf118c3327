// The address of the report hub for a run or a period: the id, the prompt, a known report address
// and the kind of report (1 a run, 2 a period, 3 a battle). A period names its runs, so the service
// writes the report from its own copy of them.
export function reportPageUrl(
  sessionId: string,
  question: string,
  reportUrl: string,
  productId: 1 | 2 | 3,
  periodSessionIds: readonly string[] = [],
): string {
  const query = [
    `session_id=${encodeURIComponent(sessionId)}`,
    `question=${encodeURIComponent(question)}`,
    `report_url=${encodeURIComponent(reportUrl)}`,
    `productId=${productId}`,
  ]
  if (periodSessionIds.length) query.push(`session_ids=${encodeURIComponent(periodSessionIds.join(','))}`)
  return `/pages/r/mul_report/mul_report?${query.join('&')}`
}
