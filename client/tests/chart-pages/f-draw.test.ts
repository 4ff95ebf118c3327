// Loading a training window through the service: the failure and low-data dialogs, the split, the
// first drawing through the page's chart host and the chart time-out.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { storage } from '../../app/storage'
import { answerModal, showLoading } from '../../app/ui'
import { ui } from '../../app/ui/ui-state'
import type { ChartInstance } from '../../chart/echarts-setup'
import type { ChartHost, ChartReady } from '../../chart/page/f-draw'
import { fDraw } from '../../chart/page/f-draw'
import { createTrainingPage } from '../../pages/chart/training-page'

// Service rows: code, date, open, high, low, close, volume; one a day from 2024-01-02.
function rows(count: number): unknown[][] {
  return Array.from({ length: count }, (_, i) => {
    const day = new Date(2024, 0, 2 + i)
    const date = `${day.getFullYear()}${String(day.getMonth() + 1).padStart(2, '0')}${String(day.getDate()).padStart(2, '0')}`
    return ['000001.SZ', date, 10 + i, 11 + i, 9 + i, 10.5 + i, 1000]
  })
}

function answer(body: string | Error): void {
  vi.stubGlobal('fetch', vi.fn(async () => {
    if (body instanceof Error) throw body
    return { status: 200, text: async () => body }
  }))
}

const fakeChart = () => ({ getOption: () => ({}), setOption: vi.fn() }) as unknown as ChartInstance

function load(host: ChartHost | null, onLowData?: (bars: unknown[]) => void) {
  const page = createTrainingPage('portrait', 100000)
  page.chartHost = () => host
  const request = { stockCode: '000001.SZ', newstartDate: '20231205', startDate: '20240110', endDate: '20240115', that: page, onLowData }
  return { page, done: fDraw(request) }
}

beforeEach(() => {
  storage.clear()
  ui.modals.splice(0)
  showLoading({ title: '数据加载中...', mask: true })
  vi.useFakeTimers()
})

afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

const shownModal = () => {
  const m = ui.modals[ui.modals.length - 1]
  return m && { title: m.title, content: m.content, showCancel: m.showCancel, cancelText: m.cancelText, confirmText: m.confirmText }
}

describe('loading a training window', () => {
  it.each([
    ['a failed request', new Error('offline')],
    ['an empty body', ''],
  ])('ends %s in the restart dialog', async (_, body) => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    answer(body)
    await load(null).done
    expect(ui.loading).toBeNull()
    expect(shownModal()).toMatchObject({ title: '温馨提示', content: '数据异常，请检查网络，重新开始', showCancel: false, confirmText: '返回重始' })
    answerModal(true)
  })

  it('ends 19 bars in the low-data dialog and stores nothing', async () => {
    answer(JSON.stringify(rows(19)))
    await load(null).done
    expect(shownModal()).toEqual({ title: '提示', content: '本次训练数据较少，返回重新开始', showCancel: true, cancelText: '继续训练', confirmText: '返回重始' })
    expect(storage.get('selectedData')).toBe('')
    answerModal(false)
  })

  it('hands a short series to the page when it has its own reaction', async () => {
    answer(JSON.stringify(rows(5)))
    const onLowData = vi.fn()
    await load(null, onLowData).done
    expect(onLowData.mock.calls[0][0]).toHaveLength(5)
    expect(ui.modals).toHaveLength(0)
  })

  it('splits 20 bars, stores them and draws the history through the chart host', async () => {
    answer(JSON.stringify(rows(20)))
    const chart = fakeChart()
    const host = { init: vi.fn((ready: ChartReady) => ready(chart, 800, 500, 1)) }
    const { page, done } = load(host)
    page.zbMethod = vi.fn()
    await done
    // The value lines show the bar just drawn (a restart draws again through the same host).
    expect(page.zbMethod).toHaveBeenCalledOnce()
    expect(page).toMatchObject({ startIndex: 8, endIndex: 13, remainingDays: 5, totalTrainingDays: 5 })
    expect(page.chartData).toHaveLength(9)
    expect(storage.get('selectedData')).toHaveLength(20)
    expect(page.chart).toBe(chart)
    expect(chart.setOption).toHaveBeenCalledOnce()
    expect(page.closingPrice).toBe(18.5)
    expect(ui.loading).toBeNull()
    vi.advanceTimersByTime(6000)
    expect(ui.toast).toBeNull()
  })

  it('reports a chart host that never answers after 6 s', async () => {
    answer(JSON.stringify(rows(30)))
    const { done } = load({ init: () => {} })
    await done
    expect(ui.loading).not.toBeNull()
    vi.advanceTimersByTime(5999)
    expect(ui.toast).toBeNull()
    vi.advanceTimersByTime(1)
    expect(ui.toast?.title).toBe('图表初始化超时')
    expect(ui.loading).toBeNull()
  })
})
