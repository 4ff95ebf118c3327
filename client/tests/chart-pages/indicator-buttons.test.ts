import { describe, expect, it } from 'vitest'
import {
  getIndicValues,
  indicatorChoices,
  indicatorKeys,
  paneOfIndicator,
  upIndicButtons,
  withPaneIndicator,
} from '../../chart/indicator-buttons'
import { defaultSettings, type TrainingSettings } from '../../chart/settings'

const settings = defaultSettings()

describe('indicator buttons', () => {
  it('makes one button per pane assignment, in stored order', () => {
    const withExtra: TrainingSettings = { ...settings, series: [...settings.series, { indicator: 'RSI', position: 3 }] }
    expect(upIndicButtons(withExtra, {}).indicatorButtons).toEqual([
      { id: 'ma', key: 'ma_0', position: 0, text: 'MA ▼', top: 0.02 },
      { id: 'vol', key: 'vol_1', position: 1, text: 'VOL ▼', top: 0.56 },
      { id: 'macd', key: 'macd_2', position: 2, text: 'MACD ▼', top: 0.74 },
      { id: 'rsi', key: 'rsi_3', position: 3, text: 'RSI ▼', top: 0.075 },
    ])
  })

  it.each([
    ['ma', { ...settings, maList: [5, 0, '', 20] }, ['ma5', 'ma20']],
    ['vol', settings, ['vol', 'vma5', 'vma10']],
    ['macd', settings, ['dif', 'dea', 'bar']],
    ['rsi', settings, ['rsi6', 'rsi12', 'rsi24']],
    ['kdj', settings, ['k', 'd', 'j']],
    ['boll', settings, ['lower', 'middle', 'upper']],
    ['xyz', settings, undefined],
  ])('keys of %s', (id, s, keys) => {
    expect(indicatorKeys(id, s as TrainingSettings)).toEqual(keys)
  })
})

describe('value items', () => {
  it.each([
    [
      'several keys, one absent, numbers in their shortest two-decimal form, text as it is',
      { ma5: '12.30', ma20: null, ma60: 12.3456 },
      'ma',
      ['ma5', 'ma20', 'ma60', 'ma120'],
      [
        { name: 'MA5', value: '12.30', color: '#F0B90B' },
        { name: 'MA20', value: null, color: '#F09B3A' },
        { name: 'MA60', value: 12.35, color: '#A37EED' },
        { name: 'MA120', value: '', color: '#14b143' },
      ],
    ],
    [
      'volume plain, averages in their colours',
      { vol: 1200, vma5: 1000.004, vma10: 900 },
      'vol',
      ['vol', 'vma5', 'vma10'],
      [
        { name: 'VOL', value: 1200, color: '#666' },
        { name: 'VMA5', value: 1000, color: '#FF6B3C' },
        { name: 'VMA10', value: 900, color: '#20C997' },
      ],
    ],
    [
      'BOLL coloured by band, lower first',
      { lower: 9, middle: 10, upper: 11 },
      'boll',
      ['lower', 'middle', 'upper'],
      [
        { name: 'LOWER', value: 9, color: '#3A8BFF' },
        { name: 'MIDDLE', value: 10, color: '#FF6B3C' },
        { name: 'UPPER', value: 11, color: '#20C997' },
      ],
    ],
    ['a single MA line keeps its lower-case key, plain', { ma5: '12.30' }, 'ma', ['ma5'], [{ name: 'ma5', value: '12.30', color: '#666' }]],
    ['a single absent key shows nothing', {}, 'ma', ['ma5'], []],
  ])('%s', (_, latest, id, keys, items) => {
    expect(getIndicValues(latest, id, keys)).toEqual(items)
  })

  it('has no items without keys', () => {
    expect(getIndicValues({ k: 1 }, 'xyz', undefined)).toBeNull()
  })
})

describe('changing a pane', () => {
  it.each([
    ['ma', ['BOLL', 'MA']],
    ['boll', ['BOLL', 'MA']],
    ['vol', ['VOL', 'MACD', 'KDJ', 'RSI']],
    ['rsi', ['VOL', 'MACD', 'KDJ', 'RSI']],
  ])('offers %s the choices of its pane', (id, choices) => {
    expect(indicatorChoices(id)).toEqual(choices)
  })

  it('changes the first pane showing the indicator when both lower panes show it', () => {
    const twice: TrainingSettings = { ...settings, series: [{ indicator: 'MA', position: 0 }, { indicator: 'KDJ', position: 2 }, { indicator: 'KDJ', position: 1 }] }
    const position = paneOfIndicator(twice, 'kdj')
    expect(position).toBe(2)
    expect(withPaneIndicator(twice, position as number, 'rsi').series).toEqual([
      { indicator: 'MA', position: 0 },
      { indicator: 'RSI', position: 2 },
      { indicator: 'KDJ', position: 1 },
    ])
    expect(paneOfIndicator(twice, 'boll')).toBeNull()
  })
})
