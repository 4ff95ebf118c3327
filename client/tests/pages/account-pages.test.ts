import { describe, expect, it } from 'vitest'
import type { Notice } from '../../app/service-calls'
import { cutFeedback, FEEDBACK_LIMIT, imagesLeft } from '../../pages/m/feedback/feedback-form'
import { clampPage, clockText, findNotice, newestFirst, pageOf, totalPages } from '../../pages/m/notice/notice-list'
import { cutMotto, mottoAcceptable } from '../../pages/m/profile/motto'

const notices: Notice[] = Array.from({ length: 12 }, (_, i) => ({
  id: i + 1,
  title: `通知${i + 1}`,
  summary: '',
  content: '',
  created_at: `2026-01-${String(i + 1).padStart(2, '0')} 09:00:00`,
  important: false,
}))

describe('notices', () => {
  it('shows twelve notices as pages of 5, 5 and 2, newest first', () => {
    const list = newestFirst(notices)
    expect(totalPages(list.length)).toBe(3)
    expect([1, 2, 3].map((page) => pageOf(list, page).map((n) => n.id))).toEqual([
      [12, 11, 10, 9, 8],
      [7, 6, 5, 4, 3],
      [2, 1],
    ])
    expect(notices[0].id).toBe(1) // the service's list is left as it came
  })

  it.each([
    [0, 1],
    [1, 1],
    [5, 1],
    [6, 2],
  ])('%i notices make %i page(s)', (count, pages) => expect(totalPages(count)).toBe(pages))

  it.each([
    [0, 3, 1],
    [4, 3, 3],
    [2, 3, 2],
  ])('page %i of %i stays at %i', (page, total, kept) => expect(clampPage(page, total)).toBe(kept))

  it('finds a notice by the text of its id and finds none for an unknown id', () => {
    expect(findNotice(notices, '3')?.title).toBe('通知3')
    expect(findNotice([{ ...notices[0], id: 'n-7' }], 'n-7')?.title).toBe('通知1')
    expect(findNotice(notices, '99')).toBeUndefined()
    expect(findNotice(notices, undefined)).toBeUndefined()
  })

  it('shows the opening time as two-digit hours and minutes', () => {
    expect(clockText(new Date(2026, 0, 1, 9, 5))).toBe('09:05')
    expect(clockText(new Date(2026, 0, 1, 23, 59))).toBe('23:59')
  })
})

describe('motto', () => {
  const of = (n: number) => '稳'.repeat(n)
  it('accepts exactly 31 characters and cuts 32 to 31', () => {
    expect(cutMotto(of(31))).toEqual({ text: of(31), cut: false })
    expect(cutMotto(of(32))).toEqual({ text: of(31), cut: true })
    expect(mottoAcceptable(of(31))).toBe(true)
    expect(mottoAcceptable(of(32))).toBe(false)
    expect(mottoAcceptable('')).toBe(false)
  })

  it('never splits a character made of two code units', () => {
    expect(cutMotto('📈'.repeat(32)).text).toBe('📈'.repeat(31))
  })
})

describe('feedback form', () => {
  it('cuts a text beyond 1200 characters', () => {
    expect(cutFeedback('a'.repeat(FEEDBACK_LIMIT))).toEqual({ text: 'a'.repeat(FEEDBACK_LIMIT), cut: false })
    expect(cutFeedback('a'.repeat(FEEDBACK_LIMIT + 5))).toEqual({ text: 'a'.repeat(FEEDBACK_LIMIT), cut: true })
  })

  it('allows no fourth picture, and one more after a removal', () => {
    expect([0, 2, 3, 4].map(imagesLeft)).toEqual([3, 1, 0, 0])
  })
})
