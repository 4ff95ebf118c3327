// The camp training page: loads the day's segments, plays them in order (questions or a trading
// segment), keeps the results and hands the day to the service before showing its report.
import { reactive } from 'vue'
import { navigateBack, pages, redirectTo, switchTab } from '../../../../app/navigation'
import { hideLoading, showLoading, showToast } from '../../../../app/ui'
import { campAction, campSucceeded, campUrl, CAMP_ROUTES, storedUserid } from '../../../../common/camp/camp-calls'
import { answerCard, expectedAnswer, type AnswerCard } from '../../../../common/camp/camp-answers'
import { LOAD_ACTIONS, readCampDay, type CampDay } from '../../../../common/camp/camp-day'
import { answerResult, buildSubmission, type DayResult } from '../../../../common/camp/camp-results'
import {
  patternIndexOf,
  patternLengthOf,
  predictionWindow,
  recognitionWindow,
  revealedWindow,
  segmentBars,
  segmentKind,
  segmentLabels,
  segmentPattern,
  type CampSegment,
  type SegmentKind,
  type ShownBars,
} from '../../../../common/camp/camp-segment'
import { pickTip } from '../../../../common/camp/camp-tips'
import { keepPending, retryPending, sendPending } from '../../../../common/camp/pending-submissions'

export interface CampTrainingPage {
  day: CampDay
  segments: CampSegment[]
  totalSegments: number
  userLevel: string
  current: number
  kind: SegmentKind
  stockName: string
  stockCode: string
  progress: number
  isLast: boolean
  score: number
  selected: string
  answered: boolean
  questionOpen: boolean
  tip: string
  card: AnswerCard | null
  results: DayResult[]
  loading: boolean
  loadingText: string
  /** The bars drawn now and the pattern's index among them. */
  shown: ShownBars | null
  pattern: string
}

class RunError extends Error {}

/** Errors a load can end with; the text is the toast. */
class LoadError extends Error {}

export function useCampTraining(redraw: () => void) {
  const page = reactive<CampTrainingPage>({
    day: readCampDay({}),
    segments: [],
    totalSegments: 0,
    userLevel: 'beginner',
    current: 0,
    kind: 'recognition',
    stockName: '',
    stockCode: '',
    progress: 0,
    isLast: false,
    score: 0,
    selected: '',
    answered: false,
    questionOpen: false,
    tip: '',
    card: null,
    results: [],
    loading: false,
    loadingText: '',
    shown: null,
    pattern: '',
  })
  let onTradingSegment: (segment: CampSegment, index: number) => void = () => {}

  /** The number of segments the day plays: the reply's count, never past the list. */
  const count = (): number => Math.min(page.totalSegments || page.segments.length, page.segments.length)

  async function load(query: Record<string, unknown>): Promise<void> {
    page.day = readCampDay(query)
    retryPending(storedUserid())
    page.loading = true
    page.loadingText = '加载训练数据...'
    try {
      const { sessionId, dayNumber, difficulty, trainingMode } = page.day
      const answer = await campAction(LOAD_ACTIONS[trainingMode], { userid: storedUserid(), sessionId, dayNumber, difficulty, trainingMode })
      if (!campSucceeded(answer)) throw new LoadError(answer.message || '获取数据失败')
      const data = answer.data ?? {}
      if (!Array.isArray(data.trainingSegments)) throw new LoadError('训练数据格式异常')
      if (data.trainingSegments.length === 0) throw new LoadError('没有可用的训练段')
      page.segments = data.trainingSegments
      page.totalSegments = Number(data.totalSegments) || data.trainingSegments.length
      page.userLevel = String(data.userLevel || 'beginner')
    } catch (error) {
      page.loading = false
      console.error('加载训练数据失败:', error)
      showToast({ title: error instanceof LoadError ? error.message : '加载训练数据失败' })
      return
    }
    page.loadingText = '正在初始化图表...'
    startSegment(0)
  }

  function startSegment(index: number): void {
    if (index >= count()) {
      finishDay()
      return
    }
    try {
      const segment = page.segments[index]
      if (segment === null || typeof segment !== 'object') throw new RunError('训练数据异常')
      const kind = segmentKind(segment)
      const labels = segmentLabels(segment)
      Object.assign(page, {
        current: index,
        kind,
        stockName: labels.stockName,
        stockCode: labels.stockCode,
        progress: Math.round(((index + 1) / count()) * 100),
        isLast: index === count() - 1,
        selected: '',
        answered: false,
        card: null,
        questionOpen: kind !== 'trading',
        pattern: segmentPattern(segment),
        tip: pickTip(kind, page.userLevel),
      })
      page.loading = false
      if (kind === 'trading') {
        onTradingSegment(segment, index)
        return
      }
      const bars = segmentBars(segment)
      page.shown = kind === 'recognition' ? recognitionWindow(bars, patternIndexOf(segment), patternLengthOf(segment)) : predictionWindow(segment, bars)
      redraw()
    } catch (error) {
      console.error('训练初始化失败:', error)
      endRun(error instanceof RunError ? error.message : '训练初始化失败')
    }
  }

  /** Ends a run that cannot go on: a long toast, then back (or to the camp tab). */
  function endRun(text: string): void {
    page.loading = false
    page.questionOpen = false
    showToast({ title: text || '训练异常', duration: 3000 })
    setTimeout(() => {
      if (pages.pages.length > 1) navigateBack(1)
      else switchTab(CAMP_ROUTES.hub)
    }, 3000)
  }

  function choose(value: string): void {
    if (!page.answered) page.selected = value
  }

  function submitAnswer(): void {
    if (page.answered) return
    if (!page.selected) {
      showToast({ title: '请选择答案' })
      return
    }
    const segment = page.segments[page.current]
    const expected = expectedAnswer(segment, page.day.trainingMode)
    const result = answerResult(segment, page.current, page.kind, page.selected, expected)
    page.results.push(result)
    page.answered = true
    setTimeout(() => {
      page.card = answerCard(segment, result.userAnswer, expected)
      if (result.isCorrect) page.score += 10
      const revealed = page.kind === 'prediction' ? revealedWindow(segment) : null
      if (revealed) {
        page.shown = revealed
        redraw()
      }
    }, 1000)
  }

  function nextSegment(): void {
    page.card = null
    setTimeout(() => startSegment(page.current + 1), 1000)
  }

  /** Appends a finished trading segment's record and, half a second later, goes on. */
  function tradingDone(result: DayResult): void {
    page.results.push(result)
    setTimeout(() => startSegment(page.current + 1), 500)
  }

  function finishDay(): void {
    const { sessionId, dayNumber, trainingMode } = page.day
    const userid = storedUserid()
    const entry = { owner: userid, body: { userid, sessionId, dayNumber, trainingMode, ...buildSubmission(trainingMode, page.results) } }
    keepPending(entry)
    showLoading({ title: '保存训练结果...' })
    sendPending(entry).finally(hideLoading)
    redirectTo(campUrl(CAMP_ROUTES.evaluation, { sessionId, dayNumber, userid }))
  }

  return {
    page,
    load,
    choose,
    submitAnswer,
    nextSegment,
    tradingDone,
    onTrading: (handler: typeof onTradingSegment) => (onTradingSegment = handler),
  }
}
