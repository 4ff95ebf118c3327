// The camp evaluation page: asks the service for a daily, final or baseline report and turns it
// into the views the page lays out.
import { reactive } from 'vue'
import { navigateTo } from '../../../../app/navigation'
import { currentUser } from '../../../../app/login-actions'
import { showToast } from '../../../../app/ui'
import { campAction, campSucceeded, CAMP_ROUTES, storedUserid } from '../../../../common/camp/camp-calls'
import { dailyView, type DailyView } from '../../../../common/camp/daily-report'
import { finalView, type FinalView } from '../../../../common/camp/final-report'
import { retryPending } from '../../../../common/camp/pending-submissions'
import { readReportQuery, reportBody, reportData, reportTime, type ReportQuery } from '../../../../common/camp/report-query'

export interface EvaluationPage {
  query: ReportQuery
  loading: boolean
  error: string
  nickname: string
  reportTime: string
  daily: DailyView | null
  final: FinalView | null
}

export function useEvaluation() {
  const page = reactive<EvaluationPage>({
    query: readReportQuery({}, ''),
    loading: false,
    error: '',
    nickname: '学员',
    reportTime: '',
    daily: null,
    final: null,
  })

  async function loadReport(): Promise<void> {
    page.loading = true
    page.error = ''
    page.reportTime = reportTime(new Date())
    page.nickname = currentUser().nickname || '学员'
    try {
      // A day's submission still waiting on this machine goes first, so its report can find it.
      await retryPending(storedUserid())
      const answer = await campAction('get_report', reportBody(page.query))
      if (!campSucceeded(answer)) {
        page.error = answer.message || '评估数据加载失败'
        return
      }
      const report = reportData(answer.data)
      if (report.userInfo && typeof report.userInfo === 'object') page.nickname = report.userInfo.nickname || '学员'
      page.final = page.query.type === 'final' ? finalView(report) : null
      page.daily = page.query.type === 'final' ? null : dailyView(report)
    } catch (error) {
      console.error('评估数据加载失败:', error)
      page.error = '网络请求失败，请检查网络连接'
    } finally {
      page.loading = false
    }
  }

  function load(query: Record<string, unknown>): Promise<void> {
    page.query = readReportQuery(query, storedUserid())
    return loadReport()
  }

  function openFinal(): void {
    if (!page.query.sessionId) {
      showToast({ title: '会话信息缺失' })
      return
    }
    page.query = { ...page.query, type: 'final' }
    page.daily = null
    loadReport()
  }

  const openGuide = (): void => {
    navigateTo(CAMP_ROUTES.guide)
  }

  return { page, load, reload: loadReport, openFinal, openGuide }
}
