// The hand-over from a mode page to the chart page: the goals are stored for the results engine,
// then the chart page opens in the orientation of the settings.
import { navigateTo } from '../../app/navigation'
import { storage } from '../../app/storage'
import { getSettings } from '../../chart/settings'
import type { GoalRecord } from '../../common/record-types'

/** A settled run: code with exchange suffix, name, and 8-digit start and end dates. */
export interface RunChoice {
  stockCode: string
  stockName: string
  startDate: string
  endDate: string
}

export function chartPageUrl(choice: RunChoice, mode: string, extra: Record<string, string> = {}): string {
  const route = mode === '横屏' ? '/pages/chart/landscape' : '/pages/chart/portrait'
  const query = { ...choice, ...extra }
  return `${route}?${Object.entries(query)
    .map(([k, v]) => `${encodeURIComponent(k)}=${encodeURIComponent(v)}`)
    .join('&')}`
}

export function startTraining(goals: GoalRecord[], choice: RunChoice, extra: Record<string, string> = {}): void {
  storage.set('selectedTargets', goals)
  navigateTo(chartPageUrl(choice, getSettings().mode, extra))
}

/** "000001.SZ" and "600000.SH" trade in 沪深, "00700.HK" elsewhere; anything else keeps the choice. */
export function marketOf(code: string, current: string): string {
  const suffix = code.split('.').pop()?.toUpperCase()
  if (suffix === 'SZ' || suffix === 'SH') return '沪深'
  if (suffix === 'HK') return '其它'
  return current
}

/** The name part of a search field that shows "name (code)"; "未知标的" when nothing is left. */
export function nameFromField(text: string): string {
  const at = text.indexOf('(')
  return (at >= 0 ? text.slice(0, at) : text).trim() || '未知标的'
}
