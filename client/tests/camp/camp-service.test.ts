import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { storage } from '../../app/storage'
import { campAction } from '../../common/camp/camp-calls'
import { campService } from '../../common/camp/camp-service'
import { fakeService, type Answer } from '../app/fake-service'

beforeEach(() => storage.clear())
afterEach(() => vi.unstubAllGlobals())

const record = (fields: Record<string, unknown>) => ({ stockCode: '600000.SH', transactions: [], ...fields })

describe('camp initialisation', () => {
  it.each<[string, Answer]>([
    ['a saved upload', { body: { code: 0 } }],
    ['a refused upload', { body: { code: 404, message: '特训营会话不存在' } }],
    ['no connection', new Error('offline')],
  ])('reports its steps and yields baseline and plans after %s', async (_, answer) => {
    storage.set('allResults', { '20240102': [record({ totalReturnRate: '10', winRate: '80', maxDrawdown: '3', profitLossRatio: '全胜' })] })
    const { calls } = fakeService(() => answer)
    const steps: string[] = []
    const result = await campService.initializeCamp('camp_1', (p, text) => steps.push(`${p} ${text}`))
    expect(steps).toEqual(['10 正在分析您的训练历史...', '40 正在生成个性化训练计划...', '70 正在保存训练计划...', '100 初始化完成！'])
    expect(result.userAnalysis).toMatchObject({ userLevel: 'expert', totalTrainings: 1, dataSource: 'frontend_cache' })
    expect(result.trainingPlans.map((p) => p.passingScore)).toEqual(Array(7).fill(84))
    expect(calls).toHaveLength(1)
    expect(calls[0].path).toBe('instructor/save_camp_analysis.php')
    expect(calls[0].body).toMatchObject({ sessionId: 'camp_1', source: 'frontend', baselineData: { userLevel: 'expert', avgProfitLossRatio: 10 } })
    expect(calls[0].body!.trainingPlans).toHaveLength(7)
  })

  it('starts a first-time user from the default baseline', async () => {
    fakeService(() => ({ body: { code: 0 } }))
    const result = await campService.initializeCamp('camp_2')
    expect(result.userAnalysis.dataSource).toBe('default')
    expect(result.trainingPlans[0]).toMatchObject({ difficulty: 'easy', passingScore: 63 })
  })
})

describe('camp actions', () => {
  it('name the action in the query and the body', async () => {
    const { calls } = fakeService(() => ({ body: { code: 0, data: { status: 'none' } } }))
    expect(await campAction('camp_status', { userid: 'k_1' })).toEqual({ code: 0, data: { status: 'none' } })
    expect(calls[0]).toMatchObject({ path: 'instructor/index.php', method: 'POST', query: { action: 'camp_status' }, body: { action: 'camp_status', userid: 'k_1' } })
  })

  it('reject a status other than 200', async () => {
    fakeService(() => ({ status: 500, body: '' }))
    await expect(campAction('camp_status', {})).rejects.toThrow('请求失败: 500')
  })
})
