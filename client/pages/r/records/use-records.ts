// The records page's state: the rows of the whole book or of the date filter, their order and page,
// the period statistics, and the ways on to a record's review and to the period report.
import { computed, reactive, shallowRef } from 'vue'
import { navigateTo } from '../../../app/navigation'
import { saveFile } from '../../../app/save-file'
import { storage } from '../../../app/storage'
import { showDatePicker, showModal, showToast } from '../../../app/ui'
import { toCsv } from '../../../common/csv'
import { toDashed } from '../../../common/months'
import type { RecordBook } from '../../../common/record-types'
import { readRecordBook } from '../../../common/results'
import { periodPrompt, periodReport, reportOffered } from '../../../common/records/period-report'
import { csvFileName, recordsTable } from '../../../common/records/records-csv'
import { NO_STATS, periodStats, statTiles, type PeriodStats } from '../../../common/records/period-stats'
import {
  bookEntries,
  filterByDate,
  nextSortOrder,
  pageRows,
  recordRows,
  reviewLookup,
  sortRows,
  totalPages,
  turnPage,
  type RecordRow,
  type SortField,
  type SortOrder,
} from '../../../common/records/record-rows'
import { reportPageUrl } from '../../../common/report-page'
import { makeSessionId } from '../../../common/session-id'

export function useRecords() {
  const book = shallowRef<RecordBook>({})
  const rows = shallowRef<RecordRow[]>([])
  const stats = shallowRef<PeriodStats>(NO_STATS)
  const state = reactive({
    currentPage: 1,
    sortField: 'index' as SortField,
    sortOrder: 'desc' as SortOrder,
    startDate: '',
    endDate: '',
    hasFilter: false,
  })

  const pages = computed(() => totalPages(rows.value.length))
  const shownRows = computed(() => pageRows(rows.value, state.currentPage))
  const tiles = computed(() => statTiles(stats.value))

  function clearPeriod(): void {
    state.hasFilter = false
    stats.value = NO_STATS
  }

  /** All records, newest first; a period shown before no longer matches the rows. */
  function load(): void {
    book.value = readRecordBook()
    state.sortField = 'index'
    state.sortOrder = 'desc'
    rows.value = sortRows(recordRows(bookEntries(book.value)), 'index', 'desc')
    state.currentPage = Math.min(state.currentPage, pages.value)
    clearPeriod()
  }

  function sortBy(field: SortField): void {
    state.sortOrder = nextSortOrder(state.sortField, state.sortOrder, field)
    state.sortField = field
    rows.value = sortRows(rows.value, field, state.sortOrder)
  }

  function turn(delta: number): void {
    state.currentPage = turnPage(state.currentPage, delta, pages.value)
  }

  async function pickDate(which: 'startDate' | 'endDate'): Promise<void> {
    const picked = await showDatePicker({ value: state[which] || toDashed(new Date()) })
    if (!picked) return
    state[which] = picked
    clearPeriod()
  }

  function applyFilter(): void {
    if (!state.startDate && !state.endDate) return load()
    const taken = filterByDate(bookEntries(book.value), state.startDate, state.endDate)
    stats.value = periodStats(taken.map(({ record }) => record))
    rows.value = recordRows(taken)
    state.hasFilter = true
    state.currentPage = 1
    sortBy(state.sortField)
  }

  function reset(): void {
    state.startDate = ''
    state.endDate = ''
    load()
    showToast({ title: '已重置筛选条件', icon: 'success' })
  }

  function review(index: number): void {
    const found = reviewLookup(book.value, rows.value, index)
    if ('failure' in found) return showToast({ title: found.failure })
    storage.set('selectedResult', found.record)
    navigateTo('/pages/r/review/review')
  }

  function openReport(): void {
    const { startDate, endDate } = state
    if (!reportOffered(state, stats.value, rows.value)) {
      void showModal({ title: '🚫温馨提示', content: '请先选择时间，点筛选，再查看', showCancel: false, confirmText: '知道了' })
      return
    }
    const reportId = makeSessionId()
    const report = periodReport(book.value, rows.value, stats.value, startDate, endDate)
    const question = periodPrompt({ reportId, startDate, endDate, stats: stats.value, report })
    // The service writes the period report from its own copy of these runs.
    const sessionIds = rows.value.map((row) => row.session_id).filter(Boolean)
    navigateTo(reportPageUrl(reportId, question, '', 2, sessionIds))
  }

  /** The list as it stands (filtered and sorted, every page) with each record's figures. */
  function exportCsv(): void {
    if (rows.value.length === 0) return showToast({ title: '暂无可导出的记录' })
    const text = toCsv(recordsTable(book.value, rows.value))
    // Dates picked but not yet filtered do not describe the rows.
    const name = state.hasFilter ? csvFileName(state.startDate, state.endDate) : csvFileName('', '')
    saveFile(name, new Blob([text], { type: 'text/csv;charset=utf-8' }))
  }

  return { state, rows, pages, shownRows, tiles, load, sortBy, turn, pickDate, applyFilter, reset, review, openReport, exportCsv }
}
