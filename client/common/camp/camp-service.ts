// campService: the initialisation of a camp session from the local record book, and the upload of
// its baseline and plans.
import { requestPostJSON } from '../../app/request'
import { storage } from '../../app/storage'
import { analyzeTrainingFrequency, analyzeUserTrainingData, determineUserLevel, getDefaultAnalysis, recentResults, type BaselineAnalysis } from './baseline'
import { ANALYSIS_PATH } from './camp-calls'
import { getPatternExplanation } from './pattern-explanations'
import { getPatternChineseName } from './patterns'
import { adjustPlansByUserLevel, generateTrainingPlans, getPersonalizedTips, type TrainingPlan } from './plans'

export type ProgressReport = (percent: number, text: string) => void

/** The baseline as the service receives it, with the defaults for missing figures. */
export function uploadableBaseline(a: Partial<BaselineAnalysis>): Record<string, unknown> {
  return {
    avgReturn: a.avgReturn ?? 0,
    avgWinRate: a.avgWinRate ?? 0,
    avgMaxDrawdown: a.avgMaxDrawdown ?? 0,
    avgProfitLossRatio: a.avgProfitLossRatio ?? 0,
    avgPositionRatio: a.avgPositionRatio ?? 50,
    userLevel: a.userLevel ?? 'beginner',
    stockDiversity: a.stockDiversity ?? 0,
    trainingFrequency: a.trainingFrequency ?? 'none',
    dataSource: a.dataSource ?? 'frontend',
  }
}

export class CampFrontendAnalyzer {
  getAllResultsFromCache() {
    try {
      return recentResults(storage.get('allResults'))
    } catch {
      return null
    }
  }
  analyzeUserTrainingData = analyzeUserTrainingData
  determineUserLevel = determineUserLevel
  analyzeTrainingFrequency = analyzeTrainingFrequency
  getDefaultAnalysis = getDefaultAnalysis
  getPersonalizedTips = getPersonalizedTips
  adjustPlansByUserLevel = adjustPlansByUserLevel

  /** The seven plans adjusted to the analysis's level. */
  generateTrainingPlans(analysis: BaselineAnalysis): TrainingPlan[] {
    return adjustPlansByUserLevel(generateTrainingPlans(), analysis.userLevel)
  }

  async uploadAnalysisToBackend(sessionId: string, analysis: BaselineAnalysis, plans: TrainingPlan[]): Promise<unknown> {
    const answer = await requestPostJSON({
      url: ANALYSIS_PATH,
      data: { sessionId, baselineData: uploadableBaseline(analysis), trainingPlans: plans, source: 'frontend' },
    })
    if (answer?.code !== 0) throw new Error(answer?.message || '上传分析结果失败')
    return answer
  }
}

let analyzer: CampFrontendAnalyzer | null = null

export const campService = {
  getAnalyzer(): CampFrontendAnalyzer {
    analyzer ??= new CampFrontendAnalyzer()
    return analyzer
  },
  getDefaultAnalysis,
  analyzeUserTrainingData,
  getAllResultsFromCache: () => campService.getAnalyzer().getAllResultsFromCache(),
  generateTrainingPlans: (analysis: BaselineAnalysis) => campService.getAnalyzer().generateTrainingPlans(analysis),
  getPatternExplanation,
  getPatternChineseName,

  async initializeCamp(sessionId: string, onProgress?: ProgressReport): Promise<{ userAnalysis: BaselineAnalysis; trainingPlans: TrainingPlan[] }> {
    const a = campService.getAnalyzer()
    onProgress?.(10, '正在分析您的训练历史...')
    const userAnalysis = analyzeUserTrainingData(a.getAllResultsFromCache())
    onProgress?.(40, '正在生成个性化训练计划...')
    const trainingPlans = a.generateTrainingPlans(userAnalysis)
    onProgress?.(70, '正在保存训练计划...')
    try {
      await a.uploadAnalysisToBackend(sessionId, userAnalysis, trainingPlans)
    } catch (error) {
      // The plans still stand; the service keeps whatever it has.
      console.error('上传特训营分析失败:', error)
    }
    onProgress?.(100, '初始化完成！')
    return { userAnalysis, trainingPlans }
  },
}
