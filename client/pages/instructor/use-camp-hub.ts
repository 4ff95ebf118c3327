// The camp hub's state and actions: the session from "camp_status", opening and initialising a
// camp, and the comparison and past camps.
import { computed, reactive, ref } from 'vue'
import { handleLoginTap } from '../../app/login-actions'
import { navigateTo } from '../../app/navigation'
import { storage } from '../../app/storage'
import { hideLoading, showLoading, showModal, showToast } from '../../app/ui'
import { campAction, campSucceeded, CAMP_ROUTES, campUrl, finalReportUrl, OPEN_CAMP_ACTION, storedUserid } from '../../common/camp/camp-calls'
import { campService } from '../../common/camp/camp-service'
import { readHistoryCamps, type HistoryCamp } from '../../common/camp/history-view'
import {
  campStatusSubtitle,
  campStatusTitle,
  comparisonRows,
  finalReportRefusal,
  isInitialised,
  readCampSession,
  statusText,
  todayPlanCard,
  trainingModeOf,
  type CampSession,
  type ComparisonRow,
  type PlanCard,
} from '../../common/camp/hub-view'

const INIT_DELAY_MS = 500
const FALLBACK_SESSION_ID = 'new_session'

export interface InitDialog {
  open: boolean
  progress: number
  text: string
  state: 'running' | 'done' | 'failed'
  sessionId: string
}

export function useCampHub() {
  const loading = ref(false)
  const session = ref<CampSession | null>(null)
  const todayPlan = ref<PlanCard | null>(null)
  const comparison = ref<ComparisonRow[] | null>(null)
  const comparisonSummary = ref('')
  const historyCamps = ref<HistoryCamp[]>([])
  const userid = ref('')
  const nickname = ref('')
  const init = reactive<InitDialog>({ open: false, progress: 0, text: '', state: 'running', sessionId: '' })
  const hasCamp = computed(() => session.value !== null)

  async function loadComparison(sessionId: string): Promise<void> {
    try {
      const answer = await campAction('get_camp_comparison', { sessionId })
      const data = campSucceeded(answer) ? answer.data?.comparison : null
      comparison.value = comparisonRows(data)
      comparisonSummary.value = typeof data?.summary === 'string' ? data.summary : ''
    } catch (error) {
      console.error('获取对比数据失败:', error)
    }
  }

  async function loadHistory(): Promise<void> {
    try {
      const answer = await campAction('get_camp_data', { userid: userid.value, type: 'history' })
      if (campSucceeded(answer)) historyCamps.value = readHistoryCamps(answer.data?.historyCamps)
    } catch (error) {
      console.error('获取历史特训营失败:', error)
    }
  }

  function showSession(s: CampSession): void {
    session.value = s
    todayPlan.value = todayPlanCard(s)
  }

  async function load(): Promise<void> {
    const user = storage.get('userInfo')
    userid.value = storedUserid()
    nickname.value = user && typeof user.nickname === 'string' ? user.nickname : ''
    if (!userid.value) {
      session.value = null
      return
    }
    loading.value = true
    try {
      const answer = await campAction('camp_status', { userid: userid.value })
      const s = campSucceeded(answer) ? readCampSession(answer.data) : null
      session.value = s
      comparison.value = null
      if (!campSucceeded(answer)) return
      if (!s) {
        await loadHistory()
      } else if (isInitialised(s)) {
        showSession(s)
        await Promise.all([loadComparison(s.sessionId), loadHistory()])
      } else if (s.status === 'active' && !init.open) {
        todayPlan.value = null
        openInitDialog(s.sessionId, '正在初始化特训营...')
      }
    } catch (error) {
      console.error('获取特训营状态失败:', error)
      session.value = null
    } finally {
      loading.value = false
    }
  }

  async function runInit(): Promise<void> {
    init.state = 'running'
    try {
      const result = await campService.initializeCamp(init.sessionId, (progress, text) => {
        init.progress = progress
        init.text = text
      })
      init.progress = 100
      init.text = '初始化完成！点击开始您的特训之旅'
      init.state = 'done'
      const base = session.value
      showSession({
        ...(base ?? readCampSession({ status: 'active' })!),
        sessionId: init.sessionId,
        status: 'active',
        dayProgress: 1,
        todayStatus: 'pending',
        todayStatusText: statusText('pending'),
        statusTitle: campStatusTitle('active'),
        statusSubtitle: campStatusSubtitle('active', 1),
        initialAnalysis: result.userAnalysis as unknown as Record<string, unknown>,
        trainingPlans: result.trainingPlans,
      })
    } catch (error) {
      console.error('特训营初始化失败:', error)
      init.progress = 100
      init.text = '初始化遇到问题，点击重试'
      init.state = 'failed'
    }
  }

  function openInitDialog(sessionId: string, text: string): void {
    Object.assign(init, { open: true, progress: 0, text, state: 'running', sessionId })
    setTimeout(runInit, INIT_DELAY_MS)
  }

  /** The dialog's button: after success close and reload, after failure initialise again. */
  function initButton(): void {
    if (init.state === 'done') {
      init.open = false
      void load()
    } else if (init.state === 'failed') {
      init.progress = 0
      init.text = '正在重新初始化...'
      init.sessionId ||= FALLBACK_SESSION_ID
      void runInit()
    }
  }

  function closeInitDialog(): void {
    if (init.state === 'done') initButton()
  }

  async function ensureLogin(): Promise<boolean> {
    if (storedUserid()) return true
    const answer = await showModal({ title: '登录提示', content: '请先登录后再开始特训营', confirmText: '去登录', cancelText: '取消' })
    if (!answer.confirm) return false
    if (await handleLoginTap()) {
      userid.value = storedUserid()
      return true
    }
    showToast({ title: '登录失败，请重试', duration: 2000 })
    return false
  }

  async function startNewCamp(): Promise<void> {
    if (!(await ensureLogin())) return
    if (session.value?.status === 'active') {
      await showModal({ title: '提示', content: '您当前已有活跃的特训营，请先完成当前特训营', showCancel: false })
      return
    }
    const confirmed = await showModal({
      title: '开始7天特训营',
      content: '每天11道实战训练题，7天完成识别、预测、交易全流程训练，确定现在开始吗？',
      confirmText: '立即开始',
      cancelText: '再想想',
    })
    if (!confirmed.confirm) return
    showLoading({ title: '正在开通...', mask: true })
    let answer
    try {
      answer = await campAction(OPEN_CAMP_ACTION, { userid: storedUserid() })
    } catch (error) {
      console.error('开通特训营失败:', error)
      hideLoading()
      await showModal({ title: '开通失败', content: '网络连接失败，请检查网络后重试', showCancel: false })
      return
    }
    hideLoading()
    if (!campSucceeded(answer)) {
      await showModal({ title: '开通失败', content: answer.message || '开通特训营失败，请稍后重试', showCancel: false })
      return
    }
    openInitDialog(String(answer.data?.sessionId || FALLBACK_SESSION_ID), '正在初始化特训营...')
  }

  function startTodayTraining(): void {
    const plan = todayPlan.value
    if (!plan || !session.value) {
      showToast({ title: '今日暂无训练计划', duration: 2000 })
      return
    }
    if (plan.status === 'completed') {
      showToast({ title: '今日训练已完成', duration: 2000 })
      return
    }
    navigateTo(
      campUrl(CAMP_ROUTES.training, {
        sessionId: session.value.sessionId,
        dayNumber: plan.day,
        trainingMode: trainingModeOf(plan.modeCode),
        difficulty: plan.difficulty || 'medium',
      }),
    )
    showToast({ title: '开始特训营训练', duration: 2000 })
  }

  function openFinalReport(): void {
    const refusal = finalReportRefusal(session.value)
    if (refusal) showToast({ title: refusal, duration: 2000 })
    else navigateTo(finalReportUrl(session.value!.sessionId))
  }

  return {
    loading,
    session,
    hasCamp,
    todayPlan,
    comparison,
    comparisonSummary,
    historyCamps,
    userid,
    nickname,
    init,
    load,
    initButton,
    closeInitDialog,
    startNewCamp,
    startTodayTraining,
    openFinalReport,
  }
}
