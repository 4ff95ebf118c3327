// The window of the free and self pages: a quick choice of the last N months, or a custom range
// from two date pickers.
import { computed, reactive } from 'vue'
import { showDatePicker, showToast } from '../../app/ui'
import { clampStart, EARLIEST_DATE, recentMonths, toDashed } from '../../common/months'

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

export function useTrainingWindow(choices: readonly QuickChoice[]) {
  const state = reactive<WindowState>({ quick: 0, ...recentMonths(choices[0].months) })
  const labels = choices.map((c) => c.label)

  function pickQuick(index: number): void {
    state.quick = index
    Object.assign(state, recentMonths(choices[index].months))
    showToast({ title: `已选择${choices[index].label}`, duration: 1500 })
  }

  function switchToCustom(): void {
    state.quick = null
    showToast({ title: CUSTOM_TOAST, duration: 1500 })
  }

  async function pickDate(which: 'startDate' | 'endDate'): Promise<void> {
    const today = toDashed(new Date())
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

  /** The active quick choice as the last N months up to today, else the custom dates (YYYY-MM-DD). */
  function currentWindow(): { startDate: string; endDate: string } {
    return state.quick === null ? { startDate: state.startDate, endDate: state.endDate } : recentMonths(choices[state.quick].months)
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

  return { state, binding, currentWindow }
}
