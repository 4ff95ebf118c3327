import { describe, expect, it } from 'vitest'
import type { GoalRecord, ResultRecord } from '../../common/record-types'
import { reportPrompt } from '../../common/report-prompt'

const record: ResultRecord = {
  selectedTargets: '',
  session_id: '1750000000-ab12c',
  openid: 'o1',
  newstartDate: '20230708',
  startDate: '20240104',
  endDate: '20240205',
  stockName: '平安银行',
  stockCode: '000001.SZ',
  totalReturnRate: 12.5,
  netAssetValue: '112500.00',
  totalInvestment: 100000,
  winRate: '50.00',
  profitLossRatio: '全胜',
  tradeCount: 3,
  trainingDays: 22,
  maxDrawdown: '3.10',
  priceChange: '8.20',
  priceAmplitude: '15.40',
  transactions: [
    { date: '20240201', price: 11.25, shares: 1000, action: '卖出', lastprice: 10, ratio: 1 },
    { date: '20240110', price: 10, shares: 1000, action: '买入', ratio: 0.07 },
  ],
}

const ENVIRONMENT = `
# 请根据以下股票K线模拟训练结果生成分析报告,以下是生成指令：

## 训练环境说明
用户使用澄岳训练营进行股票K线模拟训练，环境特征包含：
- 匿名化训练：隐藏股票代码/名称、无时间显示
- 核心展示要素：日K线（开/收/高/低价）、技术指标（MA/BOLL/VOL/RSI/KDJ/MACD）
- 交易规则：买卖按当日收盘价结算
- 可结合以下澄岳训练营功能制定训练计划：
1. 自选训练：在自选股池里，随机选股训练
2. 随机训练：在全市场里随机选股训练 
3. 精选训练：选定某个股进行训练
4. 强势训练：每周精选10个强势股，对强势股针对训练
5. 对战训练：可邀请好友或随机选对手，进行实时PK，收益比拼
6. 无限复盘：可回看训练时的走势图，买卖点，训练结果数据统计
7. 无限重复训练：可对训练过的记录无限再次重复训练
8. 仓位选择：训练时买卖仓位，可有100%/75%/50%/25%四档仓位选择
9. 分析报告：用户每次训练后可查看报告，得到训练效果分析和建议
10.训练目标设置：在以上五种训练模式里会在训练开始前要求先设置好训练目标，并训练结束后会有目标达成情况展示

## 基础训练数据
训练记录ID：1750000000-ab12c
标的: 平安银行 000001.SZ
时间范围: 20240104 - 20240205
总训练天数: 22天
总涨跌幅: 8.20%
总振幅: 15.40%
初始投入: 100000元
最终净值: 112500.00元
绝对收益: 12.5%
最大回撤: 3.10%
交易胜率: 50.00%
盈亏比: 全胜
交易记录:
`

describe('report prompt', () => {
  it('without goals says none were set', () => {
    const expected =
      `\n${ENVIRONMENT}` +
      '20240201 操作卖出 仓位100% 数量1000股 价格11.25\n20240110 操作买入 仓位7% 数量1000股 价格10\n' +
      '\n\n## 用户设定本次训练目标\n本次训练未设置具体目标\n'
    expect(reportPrompt(record, [])).toBe(expected)
  })

  it('with goals gives one block each, joined by a blank line', () => {
    const goals: GoalRecord[] = [
      { title: '最大回撤', name: 'maxDrawdown', value: '3' },
      { title: '盈亏比', name: 'profitLossRatio', value: '2' },
      { title: '交易胜率', name: 'winRate', value: '60' },
    ]
    const withRatio = { ...record, profitLossRatio: '1.50', transactions: [] }
    const expected =
      `\n${ENVIRONMENT.replace('盈亏比: 全胜', '盈亏比: 1.50')}` +
      '\n' +
      '\n\n## 用户设定本次训练目标\n' +
      '\n- 最大回撤（目标值：3%）\n  实际达成：3.10%\n  达成状态：未达成\n' +
      '\n' +
      '\n- 盈亏比（目标值：2:1）\n  实际达成：1.50:1\n  达成状态：未达成\n' +
      '\n' +
      '\n- 交易胜率（目标值：60%）\n  实际达成：50.00%\n  达成状态：未达成\n' +
      '\n'
    expect(reportPrompt(withRatio, goals)).toBe(expected)
  })

  it('an all-win ratio is reported bare and achieved', () => {
    const prompt = reportPrompt(record, [{ title: '盈亏比', name: 'profitLossRatio', value: '5' }])
    expect(prompt.endsWith('\n- 盈亏比（目标值：5:1）\n  实际达成：全胜\n  达成状态：已达成\n\n')).toBe(true)
  })
})
