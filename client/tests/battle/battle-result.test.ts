import { describe, expect, it } from 'vitest'
import { closingRecord, endFrame, readInitialState, readVerdict, resultQuery } from '../../common/battle/battle-end'
import { averagePosition, battleQuestion, compareSides, goalRow, holdingPeriod, rawData, tradeTiming } from '../../common/battle/battle-report'
import { GIFTS, giftConfirmText, receivedGiftText } from '../../common/battle/chat'
import { raceHint } from '../../common/battle/room-count'
import type { GoalRecord, ResultRecord, Transaction } from '../../common/record-types'

const buy = (date: string, price: number, ratio = 1): Transaction => ({ date, price, shares: 100, action: '买入', ratio })
const sell = (date: string, price: number, lastprice: number): Transaction => ({ date, price, shares: 100, action: '卖出', lastprice, ratio: 1 })

describe('behaviour figures of one side', () => {
  it.each<[string, Transaction[], number]>([
    ['a sale five days after its buy', [sell('20240110', 11, 10), buy('20240105', 10)], 5],
    ['no pairs', [buy('20240105', 10)], 0],
    ['weighted by the buy ratios', [sell('20240120', 11, 10), buy('20240110', 10, 0.5), sell('20240105', 11, 10), buy('20240104', 10, 1)], 4],
  ])('holding period: %s', (_name, trades, days) => {
    expect(holdingPeriod(trades)).toBe(days)
  })

  it('averages the buy ratios and the sale moves', () => {
    const trades = [sell('20240112', 9, 10), buy('20240111', 10, 0.5), sell('20240110', 11, 10), buy('20240105', 10, 1)]
    expect(averagePosition(trades)).toBe(75)
    expect(tradeTiming(trades)).toEqual({ gain: 10, loss: 10 })
  })
})

const own = { session_id: 's1', openid: 'me', stockName: '平安银行', stockCode: '000001.SZ', startDate: '20240102', endDate: '20240329', newstartDate: '20230705', totalReturnRate: 3.5, netAssetValue: '517500.00', maxDrawdown: '2.00', winRate: '100.00', profitLossRatio: '全胜', transactions: [sell('20240110', 11, 10), buy('20240105', 10)] } as unknown as ResultRecord
const rival = { session_id: 's2', totalReturnRate: 5.25, maxDrawdown: '1.00', winRate: '50.00', profitLossRatio: '2.5', transactions: [] } as unknown as ResultRecord

describe('comparison of both sides', () => {
  it('takes own minus opponent and names the better side', () => {
    expect(compareSides(own, rival)).toMatchObject({ returnDiff: -1.75, drawdownDiff: 1, winRateDiff: 50, tradeCountDiff: 2, betterReturn: 'user2', betterRisk: 'user2', betterConsistency: 'user1' })
  })

  it('relabels a side without its window and lists its trades', () => {
    const data = JSON.parse(rawData(own))
    expect(Object.keys(data)).toEqual(['对战训练ID', '总收益率', '最终净值', '最大回撤', '交易胜率', '盈亏比', '交易记录', '平均仓位'])
    expect(data['交易记录'][1]).toEqual({ 交易日期: '20240105', 操作类型: '买入', 成交价格: 10, 仓位比例: 100, 交易数量: 100 })
    expect(JSON.parse(rawData(rival))['交易记录']).toBe('无交易记录')
  })

  it('writes the request in its order with the goals', () => {
    const goals: GoalRecord[] = [{ title: '盈亏比', name: 'profitLossRatio', value: '5' }, { title: '收益率', name: 'totalReturnRate', value: '10' }]
    const lines = battleQuestion(own, rival, goals).split('\n')
    expect(lines[0]).toBe('# 股票K线对战训练分析与建议报告生成指令')
    expect(lines).toContain('2. 随机训练：在全市场里随机选股训练')
    expect(lines).toContain('• 标的股票：000001.SZ-平安银行')
    expect(lines).toContain('• 收益率差：-1.75%')
    expect(lines).toContain('• 我方平均：5.0天')
    expect(lines.slice(-6)).toEqual(['- 盈亏比（目标值：5:1）', '实际达成：全胜', '达成状态：已达成', '- 收益率（目标值：10%）', '实际达成：3.50%', '达成状态：未达成'])
    expect(battleQuestion(own, rival, []).endsWith('本次训练未设置具体目标')).toBe(true)
  })

  it.each<[GoalRecord, Partial<ResultRecord>, ReturnType<typeof goalRow>]>([
    [{ title: '盈亏比', name: 'profitLossRatio', value: '5' }, { profitLossRatio: '全胜' }, { title: '盈亏比', met: true, actual: '全胜', target: '5:1' }],
    [{ title: '盈亏比', name: 'profitLossRatio', value: '2' }, { profitLossRatio: '1.5' }, { title: '盈亏比', met: false, actual: '1.50', target: '2:1' }],
    [{ title: '最大回撤', name: 'maxDrawdown', value: '5' }, { maxDrawdown: '3.25' }, { title: '最大回撤', met: true, actual: '3.3%', target: '5%' }],
  ])('goal row %j', (goal, figures, row) => {
    expect(goalRow(goal, figures)).toEqual(row)
  })
})

describe('battle frames', () => {
  it('reads the initial state and refuses one without a window', () => {
    const frame = { type: 'initialState', state: { funds: 500000 }, stockInfo: { stockCode: '000001.SZ', stockName: '平安银行', startDate: '20240102', endDate: '20240329', newstartDate: '20230705', pkid: 'pk1' } }
    expect(readInitialState(frame)?.funds).toBe(500000)
    expect(readInitialState({ ...frame, stockInfo: { ...frame.stockInfo, pkid: '' } })).toBeNull()
    expect(readInitialState({ type: 'initialState' })).toBeNull()
  })

  it('reads the verdict', () => {
    expect(readVerdict({ result: '胜', other: '对手退出', totalReturnRate: '-2.5' })).toEqual({ result: '胜', other: '对手退出', opponentRate: -2.5 })
  })

  const page = { stockCode: 'c', stockName: 'n', startDate: 's', endDate: 'e', newstartDate: 'ns', account: { totalReturnRate: 1.5 }, opponent: { totalReturnRate: -2 }, result: '胜', other: '' }
  it('builds the end frame and the result query', () => {
    expect(endFrame(page, { openid: 'me', nickname: '我' }, { openid: 'you', nickname: '你' }, '对手退出')).toEqual({
      type: 'end',
      openid: 'me',
      opponentOpenid: 'you',
      pend: { user1_nickname: '我', user2_nickname: '你', totalReturnRate: 1.5, pkRate: -2, stockName: 'n', stockCode: 'c', newstartDate: 'ns', startDate: 's', endDate: 'e', other: '对手退出' },
    })
    expect(new URLSearchParams(resultQuery(page)).get('pkRate')).toBe('-2')
  })

  it('records the opponent closing sale without touching its account', () => {
    const opponent = { stockHeld: 300, transactions: [buy('20240105', 10)] }
    expect(closingRecord(opponent, '20240329', 12)).toEqual({ date: '20240329', price: 12, shares: 300, action: '卖出', lastprice: 10, ratio: 1 })
    expect(opponent.stockHeld).toBe(300)
  })
})

describe('chat, gifts and the race hint', () => {
  it('words the gift dialog and a received gift', () => {
    expect(giftConfirmText(GIFTS[0], '（好友）')).toBe('将扣除 10 积分送给对手（好友），可在【积分】→积分明细中查看赠送记录。是否继续？')
    expect(receivedGiftText({ senderNick: '小明', icon: '🚀', name: '火箭', points: 200 })).toBe('小明 送来 🚀火箭（+200积分）')
    expect(receivedGiftText({})).toBe('好友 送来 🎁礼物')
  })

  it.each<[unknown, string | null]>([
    [{ code: 0, data: { counts: { open: 3 }, total: 9 } }, '当前 3 个房间可加入 · 实时对战'],
    [{ code: 0, data: { total: 2 } }, '当前 2 个房间可加入 · 实时对战'],
    [{ code: 0, data: { counts: { open: 'x' } } }, '暂无房间，可自己创建一间'],
    [{ code: 1 }, null],
  ])('race hint from %j', (answer, hint) => {
    expect(raceHint(answer)).toBe(hint)
  })
})
