import { describe, expect, it } from 'vitest'
import { parseCampBar, parseCampBars } from '../../common/camp/camp-bars'
import { readCampDay } from '../../common/camp/camp-day'
import { expectedAnswer, answerCard } from '../../common/camp/camp-answers'
import { predictionWindow, recognitionWindow, revealedWindow, segmentBars, segmentKind } from '../../common/camp/camp-segment'
import { pickTip } from '../../common/camp/camp-tips'

const bar = (i: number) => ({ trade_date: `2024-01-${String(i + 1).padStart(2, '0')}`, open: 10, high: 11, low: 9, close: 10 + i / 10, vol: 100 + i })
const bars = (n: number) => parseCampBars(Array.from({ length: n }, (_, i) => bar(i)))

describe('camp bars', () => {
  it.each([
    ['an object with trade_date and dashes', { trade_date: '2024-03-05', open: '10.5', high: 11, low: '9.9', close: 10.8, vol: '1234.7', amount: '5.5' }, { date: '20240305', open: 10.5, high: 11, low: 9.9, close: 10.8, volume: 1234, turnover: 5.5 }],
    ['an object with date, volume and turnover', { date: '20240305', open: 1, volume: 7, turnover: 2 }, { date: '20240305', open: 1, high: 0, low: 0, close: 0, volume: 7, turnover: 2 }],
    ['a list of seven', ['2024-03-05', '1', '3', '0.5', '2', '900', '1.5'], { date: '20240305', open: 1, high: 3, low: 0.5, close: 2, volume: 900, turnover: 1.5 }],
    ['a short list', ['20240305', 1], { date: '20240305', open: 1, high: 0, low: 0, close: 0, volume: 0, turnover: 0 }],
  ])('reads %s', (_, raw, expected) => {
    expect(parseCampBar(raw)).toEqual(expected)
  })

  it('leaves out what is no bar', () => {
    expect(parseCampBars([null, 5, { close: 1 }, ['20240101', 1, 2, 0.5, 1.5, 10, 0]])).toHaveLength(1)
    expect(parseCampBars('x')).toEqual([])
  })
})

describe('camp day query', () => {
  it.each([
    [{}, { sessionId: '', dayNumber: 1, difficulty: 'medium', trainingMode: 'recognition' }],
    [{ sessionId: 's', dayNumber: '3', difficulty: 'hard', trainingMode: 'prediction' }, { sessionId: 's', dayNumber: 3, difficulty: 'hard', trainingMode: 'prediction' }],
    [{ dayNumber: 'x', trainingMode: 'dance' }, { sessionId: '', dayNumber: 1, difficulty: 'medium', trainingMode: 'recognition' }],
  ])('%j plays %j', (query, day) => {
    expect(readCampDay(query)).toEqual(day)
  })
})

describe('segment windows', () => {
  it.each([
    ['a pattern at 3 of length 3 in 30 bars', 3, 3, 30, ['20240101', '20240116'], 3],
    ['a pattern at 25 of length 3 in 30 bars', 25, 3, 30, ['20240116', '20240130'], 10],
    ['a one-bar pattern at 0', 0, 1, 5, ['20240101', '20240105'], 0],
  ])('recognition: %s', (_, p, length, n, [first, last], shifted) => {
    const shown = recognitionWindow(bars(n), p, length)
    expect([shown.bars[0].date, shown.bars[shown.bars.length - 1].date]).toEqual([first, last])
    expect(shown.patternIndex).toBe(shifted)
  })

  it('prediction shows bars up to displayEndIndex, else the pattern index, else 1', () => {
    const all = bars(30)
    expect(predictionWindow({ displayEndIndex: 22, patternIndex: 20 }, all).bars).toHaveLength(23)
    expect(predictionWindow({ patternIndex: 20 }, all).bars).toHaveLength(21)
    expect(predictionWindow({}, all).bars).toHaveLength(2)
  })

  it('a prediction reveals the pattern plus five bars of fullKlineData, nothing without it', () => {
    const full = Array.from({ length: 31 }, (_, i) => bar(i))
    const shown = revealedWindow({ patternIndex: 20, patternLength: 3, fullKlineData: full })
    expect(shown?.bars).toHaveLength(28)
    expect(revealedWindow({ patternIndex: 20, patternLength: 3, fullKlineData: full.slice(0, 26) })?.bars).toHaveLength(26)
    expect(revealedWindow({ patternIndex: 20 })).toBeNull()
  })

  it('reads kinds and bar lists in their order of precedence', () => {
    expect(segmentKind({ phase: 'trading' })).toBe('trading')
    expect(segmentKind({ type: 'prediction', phase: 'trading' })).toBe('prediction')
    expect(segmentKind({ type: 'other' })).toBe('recognition')
    const ctx = [bar(0), bar(1)]
    expect(segmentBars({ contextData: ctx, fullKlineData: [bar(5)] })).toHaveLength(2)
    expect(segmentBars({ type: 'prediction', contextData: ctx, fullKlineData: [bar(5)] })).toHaveLength(1)
  })
})

describe('answers', () => {
  it.each([
    ['recognition day, no correctAnswer', { pattern: 'doji' }, 'recognition', ''],
    ['comprehensive day, no correctAnswer', { pattern: 'doji' }, 'comprehensive', 'doji'],
    ['comprehensive prediction, no correctAnswer', { type: 'prediction', pattern: 'doji' }, 'comprehensive', ''],
    ['given answer', { pattern: 'doji', correctAnswer: 'hammer' }, 'comprehensive', 'hammer'],
  ] as const)('%s expects %j', (_, segment, mode, expected) => {
    expect(expectedAnswer(segment, mode)).toBe(expected)
  })

  it('the card names both answers in Chinese and hides a zero confidence', () => {
    const wrong = answerCard({ pattern: 'doji', confidence: 0 }, 'rise', 'fall')
    expect(wrong).toMatchObject({ icon: '💡', title: '回答错误！', subtitle: '别灰心，继续努力', userAnswer: '上涨', correctAnswer: '下跌', confidence: '' })
    expect(wrong.explanation?.composition).toContain('十字形状')
    const right = answerCard({ patternType: 'hammer', confidence: 82 }, 'hammer', 'hammer')
    expect(right).toMatchObject({ icon: '🎉', title: '回答正确！', userAnswer: '锤头线', confidence: '置信度：82%' })
  })

  it('draws tips of the kind and level, intermediate for an unknown level, none for trading', () => {
    expect(pickTip('recognition', 'beginner', () => 0)).toBe('仔细观察K线的实体大小和影线长度')
    expect(pickTip('prediction', 'nobody', () => 0.99)).toBe('注意市场情绪和资金流向')
    expect(pickTip('trading', 'beginner')).toBe('')
  })
})
