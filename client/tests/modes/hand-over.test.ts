import { beforeEach, describe, expect, it } from 'vitest'
import { storage } from '../../app/storage'
import type { ResultRecord } from '../../common/record-types'
import { countRun } from '../../pages/summary/last-result'
import { chartPageUrl, marketOf, nameFromField } from '../../pages/train/train-start'

beforeEach(() => storage.clear())

describe('hand-over to the chart page', () => {
  const run = { stockCode: '000001.SZ', stockName: '平安银行', startDate: '20240105', endDate: '20240605' }

  it.each([
    ['横屏', '/pages/chart/landscape'],
    ['竖屏', '/pages/chart/portrait'],
    ['', '/pages/chart/portrait'],
  ])('mode %j opens %s', (mode, route) => {
    expect(chartPageUrl(run, mode)).toBe(
      `${route}?stockCode=000001.SZ&stockName=%E5%B9%B3%E5%AE%89%E9%93%B6%E8%A1%8C&startDate=20240105&endDate=20240605`,
    )
  })

  it('an activity run adds its parameters', () => {
    const url = chartPageUrl(run, '竖屏', { fromActivity: 'true', activityId: 'a&b', activityType: 'winning_streak', allowRestart: 'false' })
    expect(url.endsWith('&fromActivity=true&activityId=a%26b&activityType=winning_streak&allowRestart=false')).toBe(true)
  })

  it.each([
    ['平安银行 (000001.SZ)', '平安银行'],
    ['  万科A  ', '万科A'],
    [' (000001.SZ)', '未知标的'],
    ['', '未知标的'],
  ])('the field %j names %s', (field, name) => {
    expect(nameFromField(field)).toBe(name)
  })

  it.each([
    ['000001.SZ', '其它', '沪深'],
    ['600000.sh', '其它', '沪深'],
    ['00700.HK', '沪深', '其它'],
    ['AAPL', '其它', '其它'],
  ])('%s in %s → %s', (code, current, market) => {
    expect(marketOf(code, current)).toBe(market)
  })
})

describe('wealth update of the summary', () => {
  const record = { session_id: '1750000000-ab12c', netAssetValue: '101000.00', totalInvestment: 100000 } as ResultRecord

  it('counts a record once, even when its summary opens again', () => {
    storage.set('userInfo', { openid: '', wealth: 0, trainCount: 4 })
    countRun(record)
    countRun(record)
    expect(storage.get('userInfo')).toMatchObject({ wealth: 1010, trainCount: 5 })
    countRun({ ...record, session_id: '1750000099-zz9zz', netAssetValue: '99000.00' })
    expect(storage.get('userInfo')).toMatchObject({ wealth: 10, trainCount: 6 })
  })
})
