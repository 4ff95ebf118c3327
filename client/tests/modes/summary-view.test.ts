import { describe, expect, it } from 'vitest'
import type { ResultRecord } from '../../common/record-types'
import { formatChange, readStrongAnswer } from '../../common/strong-list'
import { goalItems, summaryView } from '../../common/summary-view'

const record = {
  session_id: '1750000000-ab12c', startDate: '20240104', endDate: '20240205', stockName: '平安银行', stockCode: '000001.SZ',
  totalReturnRate: -2.5, netAssetValue: '97500.00', totalInvestment: 100000, winRate: 0, profitLossRatio: '全胜',
  tradeCount: 0, trainingDays: 22, maxDrawdown: '0.00', priceChange: '8.20', priceAmplitude: '15.40', holdReturnRate: '7.95',
} as unknown as ResultRecord

describe('summary texts', () => {
  it('shows rates with two decimals whether stored as numbers or text, amounts in 万, "全胜" alone', () => {
    expect(summaryView(record)).toEqual({
      totalReturnRate: '-2.50%', returnRises: false, holdReturnRate: '7.95%', holdRises: true, winRate: '0.00%', maxDrawdown: '0.00%',
      period: '20240104 - 20240205', stock: '000001.SZ 平安银行', totalInvestment: '10.00万', netAssetValue: '9.75万',
      trainingDays: '22', priceChange: '8.20%', priceAmplitude: '15.40%', tradeCount: '0次', profitLossRatio: '全胜',
    })
  })

  it.each([
    ['1.5', '1.50:1'],
    [0, '0.00:1'],
  ])('a profit-loss ratio of %j shows as %s', (profitLossRatio, shown) => {
    expect(summaryView({ ...record, profitLossRatio } as ResultRecord).profitLossRatio).toBe(shown)
  })

  it('a missing record leaves every figure empty', () => {
    const view = summaryView(null)
    expect(Object.entries(view).filter(([, v]) => typeof v !== 'boolean' && v !== '')).toEqual([])
  })

  it('a record made before the buy-and-hold figure was kept shows none (the page then hides it)', () => {
    const { holdReturnRate: _, ...older } = record
    expect(summaryView(older as ResultRecord).holdReturnRate).toBe('')
  })

  it('goal items: ✓ at equality, "全胜" bare, the ratio target with ":1"', () => {
    const items = goalItems(
      [
        { title: '最大回撤', name: 'maxDrawdown', value: '0' },
        { title: '盈亏比', name: 'profitLossRatio', value: '2' },
        { title: '交易胜率', name: 'winRate', value: '60' },
      ],
      record,
    )
    expect(items).toEqual([
      { title: '最大回撤', achieved: true, actual: '0.00%', target: '目标0%' },
      { title: '盈亏比', achieved: true, actual: '全胜', target: '目标2:1' },
      { title: '交易胜率', achieved: false, actual: '0.00%', target: '目标60%' },
    ])
  })
})

describe('strong list answers', () => {
  const stock = { name: '绿地控股', code: '600606.SH', change: 15.07, concept: '房地产' }

  it.each([
    ['a usable answer', { code: 200, data: { stocks: [stock], period_name: '2026第50周数据', update_time: '2026-12-11' } }, true],
    ['code 0', { code: 0, data: { stocks: [stock] } }, false],
    ['no stocks', { code: 200, data: { stocks: [] } }, false],
    ['no data', { code: 200 }, false],
    ['text', 'error', false],
  ])('%s is usable: %s', (_, answer, usable) => {
    expect(readStrongAnswer(answer) !== null).toBe(usable)
  })

  it.each([
    [61.13, '+61.13%'],
    [23.3, '+23.3%'],
    [0, '0%'],
    [-4.5, '-4.5%'],
  ])('change %d shows as %s', (change, shown) => {
    expect(formatChange(change)).toBe(shown)
  })
})
