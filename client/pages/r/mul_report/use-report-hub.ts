// The report hub's state and handlers: check the query, make sure someone is signed in, wait for
// the service to write the report, open it, or save it as a PDF through the page bridge.
import { reactive } from 'vue'
import { handleLoginTap } from '../../../app/login-actions'
import { navigateBack, navigateBackLater, navigateTo, type Query } from '../../../app/navigation'
import { downloadFile } from '../../../app/request'
import { storage } from '../../../app/storage'
import { hideLoading, showLoading, showModal, showToast } from '../../../app/ui'
import { saveresults } from '../../../common/results'
import { getPdf, getReport } from './report-calls'
import { pdfAddress, pollReport, QUOTES, reportFileName, sessionIdList } from './report-flow'

const BACK_DELAY_MS = 2000
const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms))

function signedInOpenid(): string {
  const user = storage.get('userInfo')
  return user && typeof user === 'object' && typeof user.openid === 'string' ? user.openid : ''
}

function clickAnchor(href: string, download?: string): void {
  const anchor = document.createElement('a')
  anchor.href = href
  anchor.style.display = 'none'
  if (download) anchor.download = download
  else anchor.target = '_blank'
  document.body.appendChild(anchor)
  anchor.click()
  anchor.remove()
}

export function useReportHub() {
  const state = reactive({
    session_id: '',
    question: '',
    productId: '',
    sessionIds: [] as string[],
    pdfUrl: '',
    isLoading: false,
    loadingText: '数据加载中...',
    error: null as string | null,
    isParamsValid: true,
    randomQuote: QUOTES[Math.floor(Math.random() * QUOTES.length)] as string,
  })

  // Set when the page is left, so the wait for the report ends with it.
  let left = false

  async function fetchReport(): Promise<void> {
    state.error = null
    state.isLoading = true
    state.loadingText = '正在加载专业报告...'
    const outcome = await pollReport(
      () =>
        getReport({
          openid: signedInOpenid(),
          session_id: state.session_id,
          question: state.question,
          productId: state.productId,
          session_ids: state.sessionIds,
        }),
      sleep,
      () => left,
    )
    state.isLoading = false
    if ('url' in outcome) state.pdfUrl = outcome.url
    else if ('error' in outcome) state.error = outcome.error
  }

  // Asks for a sign-in until one succeeds and the last result is filed under it; false when declined.
  async function ensureSignedIn(): Promise<boolean> {
    for (;;) {
      const { confirm } = await showModal({
        title: '请先登录',
        content: '查看保存训练分析报告，需微信登录',
        confirmText: '微信登录',
        cancelText: '暂不登录',
      })
      if (!confirm) return false
      const user = await handleLoginTap()
      if (!user) {
        showToast({ title: '登录失败，请重试', duration: 2000 })
        continue
      }
      try {
        if (await saveresults()) return true
        console.error('Error in saving results:', 'no last result')
      } catch (error) {
        console.error('Error in saving results:', error)
      }
    }
  }

  async function load(query: Query): Promise<void> {
    const { session_id, question, productId } = query
    if (!session_id || !question || !productId) {
      state.isParamsValid = false
      navigateBackLater(BACK_DELAY_MS)
      return
    }
    if (!['1', '2', '3'].includes(productId)) {
      showToast({ title: '产品配置错误' })
      navigateBackLater(BACK_DELAY_MS)
      return
    }
    Object.assign(state, { session_id, question, productId, sessionIds: sessionIdList(query.session_ids) })
    if (!signedInOpenid() && !(await ensureSignedIn())) {
      navigateBack()
      return
    }
    if (query.report_url) {
      state.pdfUrl = query.report_url
      state.isLoading = false
      return
    }
    await fetchReport()
  }

  function leave(): void {
    left = true
  }

  function viewReport(): void {
    navigateTo(`/pages/r/report/report?url=${encodeURIComponent(state.pdfUrl)}`)
  }

  async function savePdf(): Promise<void> {
    showLoading({ title: '正在下载...', mask: true })
    let address: string
    try {
      address = await pdfAddress(() => getPdf(signedInOpenid(), state.session_id), sleep)
    } catch (error) {
      hideLoading()
      console.error('操作失败:', error)
      showToast({ title: (error instanceof Error && error.message) || '操作失败，请重试', duration: 2000 })
      return
    }
    try {
      const result = await downloadFile({ url: address })
      hideLoading()
      if (result.statusCode !== 200 || !result.tempFilePath) {
        throw new Error(`下载失败，状态码：${result.statusCode || '未知状态码'}`)
      }
      clickAnchor(result.tempFilePath, reportFileName(state.session_id, Date.now()))
      showToast({ title: '已开始下载', icon: 'success', duration: 2000 })
    } catch (error) {
      hideLoading()
      const reason = error instanceof Error && error.message.startsWith('下载失败') ? error : new Error(`文件下载失败：${(error instanceof Error && error.message) || '未知错误'}`)
      console.error('downloadFile 失败，降级为浏览器打开:', reason)
      clickAnchor(address)
      showToast({ title: '已打开报告，可点击下载按钮保存', duration: 3000 })
    }
  }

  return { state, load, leave, fetchReport, viewReport, savePdf }
}
