import { describe, expect, it } from 'vitest'
import {
  nextSort,
  pageCount,
  pageOf,
  toRows,
  totalsOf,
  visibleRows,
  type LedgerEntry,
} from '../../pages/points/p_history/points-table'

describe('points history table', () => {
  it('sums the entries by type when the service sends no totals', () => {
    const entries: LedgerEntry[] = [
      { type: 'sign', points: 10 },
      { type: 'video', points: 5 },
      { type: 'spent', points: 30 },
    ]
    expect(totalsOf(undefined, entries)).toEqual({ earned: 15, spent: 30 })
    expect(totalsOf({ total_earned: 0, total_spent: 0 }, entries)).toEqual({ earned: 15, spent: 30 })
    expect(totalsOf({ total_earned: 100, total_spent: 0 }, entries)).toEqual({ earned: 100, spent: 0 })
  })

  it('names, kinds and describes each row, numbering in the service order', () => {
    const rows = toRows([
      { type: 'gift_out', points: 50, title: '送花', date: '2026.03.01', time: '08:05:09' },
      { type: 'bonus', type_name: '特别奖励', kind: 'earned', points: '7' },
      { type: 'sign', points: 10, description: '每日签到' },
    ])
    expect(rows.map((r) => [r.index, r.type, r.kind, r.points, r.description, r.time])).toEqual([
      [1, '打赏赠送', 'spent', 50, '送花', '08:05'],
      [2, '特别奖励', 'earned', 7, '积分变动', ''],
      [3, '签到', 'earned', 10, '每日签到', ''],
    ])
  })

  it('pages nine rows at a time and filters by kind', () => {
    const entries: LedgerEntry[] = Array.from({ length: 20 }, (_, i) => ({
      type: i % 4 === 0 ? 'spent' : 'sign',
      points: i + 1,
      date: `2026-01-${String(i + 1).padStart(2, '0')}`,
    }))
    const all = visibleRows(toRows(entries), 'all', 'date', 'desc')
    expect(pageCount(all.length)).toBe(3)
    expect([1, 2, 3].map((p) => pageOf(all, p).length)).toEqual([9, 9, 2])
    expect(all[0].date).toBe('2026-01-20')
    const earned = visibleRows(toRows(entries), 'earned', 'date', 'desc')
    expect(earned.every((row) => row.kind === 'earned')).toBe(true)
    expect(earned).toHaveLength(15)
    expect(pageCount(0)).toBe(1)
  })

  it('sorts dates with either separator and points as numbers; a second click flips', () => {
    const rows = toRows([
      { type: 'sign', points: 9, date: '2026.02.01' },
      { type: 'sign', points: 100, date: '2026-01-15' },
      { type: 'sign', points: 20, date: '2026-03-01' },
    ])
    expect(visibleRows(rows, 'all', 'date', 'asc').map((r) => r.date)).toEqual(['2026-01-15', '2026.02.01', '2026-03-01'])
    let sort = nextSort({ key: 'date', order: 'desc' }, 'points')
    expect(sort).toEqual({ key: 'points', order: 'asc' })
    sort = nextSort(sort, 'points')
    expect(visibleRows(rows, 'all', sort.key, sort.order)[0].points).toBe(100)
  })
})
