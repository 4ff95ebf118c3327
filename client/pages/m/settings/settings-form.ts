// The settings page's rules: parameter entries, the capital choice, and the record it saves.
import { defaultSettings, type PeriodEntry, type TrainingSettings } from '../../../chart/settings'

export const RANGE_TOAST = '当前输入值超过范围，请重新输入！'
export const AMOUNT_TOAST = '请输入正确的金额（1-100万）'
export const ORIENTATIONS = ['竖屏', '横屏'] as const

export type CapitalChoice = '100000.00' | '500000.00' | 'custom' | ''

/** The record being edited; the capital is a choice plus a custom amount until it is saved. */
export interface SettingsForm extends Omit<TrainingSettings, 'initCap' | 'openid'> {
  capital: CapitalChoice
  customAmount: string
}

/** The page's own starting values (also what 恢复默认 restores, panes aside). */
export function startingForm(): SettingsForm {
  const { mode, macdList, volList, rsiList, kdjList, bollList, series } = defaultSettings()
  // Three MA entries: the charts read them as 3, 5, 20, 60.
  return { mode, maList: [5, 20, 60], macdList, volList, rsiList, kdjList, bollList, series, capital: '', customAmount: '' }
}

/** Trimmed text → its leading integer ("3.7" → 3, "12abc" → 12), or an empty entry. */
export function parseParam(value: string): PeriodEntry {
  const match = /^[+-]?\d+/.exec(String(value ?? '').trim())
  return match ? parseInt(match[0], 10) : ''
}

/** Empty, 0, or a whole number from 1 to 699. */
export function validateInput(value: PeriodEntry): boolean {
  if (value === '') return true
  return Number.isInteger(value) && (value as number) >= 0 && (value as number) <= 699
}

/** The form a stored record opens with. */
export function formFromSettings(stored: Partial<TrainingSettings>): SettingsForm {
  const form = startingForm()
  for (const field of ['maList', 'macdList', 'volList', 'rsiList', 'kdjList', 'bollList'] as const) {
    if (Array.isArray(stored[field])) form[field] = [...(stored[field] as PeriodEntry[])]
  }
  if (Array.isArray(stored.series)) form.series = stored.series.map((p) => ({ ...p }))
  if (typeof stored.mode === 'string' && (ORIENTATIONS as readonly string[]).includes(stored.mode)) form.mode = stored.mode
  const cap = stored.initCap
  if (cap === '100000.00' || cap === '500000.00') {
    form.capital = cap
  } else if (typeof cap === 'string' && cap.trim() !== '' && Number.isFinite(Number(cap))) {
    form.capital = 'custom'
    form.customAmount = String(Math.trunc(Number(cap) / 10000))
  }
  return form
}

/** A whole amount of 1 to 100 (ten-thousands of yuan) without a leading zero. */
export function validCustomAmount(text: string): boolean {
  return /^[1-9]\d*$/.test(text) && Number(text) <= 100
}

export type SaveCheck = { ok: true; record: TrainingSettings } | { ok: false; toast: string }

/** The record to store, or why nothing may be saved. */
export function recordToSave(form: SettingsForm, openid: string): SaveCheck {
  let initCap = '100000'
  if (form.capital === 'custom') {
    // Without a valid amount the capital would not be a number: refuse instead of storing "NaN".
    if (!validCustomAmount(form.customAmount)) return { ok: false, toast: AMOUNT_TOAST }
    initCap = String(10000 * Number(form.customAmount))
  } else if (form.capital) {
    initCap = form.capital
  }
  const lists = [form.maList, form.macdList, form.volList, form.rsiList, form.kdjList, form.bollList]
  const readAsNumber = (entry: PeriodEntry) => (entry === '' ? 0 : Number(entry))
  if (!lists.every((list) => list.every((entry) => validateInput(readAsNumber(entry))))) return { ok: false, toast: RANGE_TOAST }
  return {
    ok: true,
    record: {
      openid,
      mode: form.mode,
      initCap,
      maList: [...form.maList],
      macdList: [...form.macdList],
      volList: [...form.volList],
      rsiList: [...form.rsiList],
      kdjList: [...form.kdjList],
      bollList: [...form.bollList],
      series: form.series.map((p) => ({ ...p })),
    },
  }
}
