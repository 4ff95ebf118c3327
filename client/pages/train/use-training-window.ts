// The window of the free and self pages: a quick choice of the last N months, or a custom range
// from two date pickers; both end no later than the service's data.
import { computed, reactive } from 'vue'
import { stockDataEnd } from '../../app/stock-list'
import { showDatePicker, showToast } from '../../app/ui'
import { fitToData, lastWindowDay, recentDataMonths, type WindowFit } from '../../common/data-end'
import { clampStart, compactWindow, EARLIEST_DATE, toDashed } from '../../common/months'

export interface QuickChoice {
  label: string
  months: number
}

export const QUICK_CHOICES: readonly QuickChoice[] = [
  { label: '最近1月', months: 1 },
  { label: '最近3月', months: 3 },
  { label: '最近6月', months: 6 },
  { label: '最近12月', months: 12 },
  { label: '最近24月', months: 24 },
]

export interface WindowState {
  /** Index of the active quick choice; null while the custom range is used. */
  quick: number | null
  /** YYYY-MM-DD. */
  startDate: string
  endDate: string
}

const CUSTOM_TOAST = '已切换到自定义时间'

const MISSING_WINDOW = '请先正确填写标的代码和训练时间'

export function useTrainingWindow(choices: readonly QuickChoice[], dataEnd: () => string = stockDataEnd) {
  const recent = (months: number) => recentDataMonths(months, dataEnd())
  const state = reactive<WindowState>({ quick: 0, ...recent(choices[0].months) })
  const labels = choices.map((c) => c.label)

  function pickQuick(index: number): void {
    state.quick = index
    Object.assign(state, recent(choices[index].months))
    showToast({ title: `已选择${choices[index].label}`, duration: 1500 })
  }

  function switchToCustom(): void {
    state.quick = null
    showToast({ title: CUSTOM_TOAST, duration: 1500 })
  }

  async function pickDate(which: 'startDate' | 'endDate'): Promise<void> {
    const today = toDashed(lastWindowDay(dataEnd()))
    // Each picker stops at the other date, so the range never runs backwards.
    const bounds =
      which === 'startDate'
        ? { start: EARLIEST_DATE, end: state.endDate && state.endDate < today ? state.endDate : today }
        : { start: state.startDate && state.startDate > EARLIEST_DATE ? state.startDate : EARLIEST_DATE, end: today }
    const picked = await showDatePicker({ value: state[which] || today, ...bounds })
    if (!picked) return
    state[which] = which === 'startDate' ? clampStart(picked) : picked
    state.quick = null
    showToast({ title: CUSTOM_TOAST, duration: 1000 })
  }

  /** The active quick choice as the last N months of the data, else the custom dates (YYYY-MM-DD). */
  function currentWindow(): { startDate: string; endDate: string } {
    return state.quick === null ? { startDate: state.startDate, endDate: state.endDate } : recent(choices[state.quick].months)
  }

  /** The data's end became known or moved: a quick choice ends on it again. */
  function followData(): void {
    if (state.quick !== null) Object.assign(state, recent(choices[state.quick].months))
  }

  /**
   * The window to train, as 8-digit dates fitted to the data, or the message why there is none.
   * Missing custom dates fall back to the last `fallbackMonths` months when given.
   */
  function trainingWindow(fallbackMonths?: number): WindowFit {
    const picked = currentWindow()
    const usable = compactWindow(picked) ? picked : fallbackMonths ? recent(fallbackMonths) : null
    if (!usable) return { ok: false, message: MISSING_WINDOW }
    const fit = fitToData(usable, dataEnd())
    return fit.ok ? { ok: true, window: compactWindow(fit.window)! } : fit
  }

  /** Props and listeners of the window section. */
  const binding = computed(() => ({
    choices: labels,
    quick: state.quick,
    startDate: state.startDate,
    endDate: state.endDate,
    onQuick: pickQuick,
    onCustom: switchToCustom,
    onPick: pickDate,
  }))

  return { state, binding, currentWindow, followData, trainingWindow }
}
