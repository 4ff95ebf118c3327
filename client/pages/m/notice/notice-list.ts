// The notices list: newest first (the service sends oldest first), five to a page.
import type { Notice } from '../../../app/service-calls'

export const NOTICES_PER_PAGE = 5

export function newestFirst(list: readonly Notice[]): Notice[] {
  return [...list].reverse()
}

export function totalPages(count: number): number {
  return Math.max(1, Math.ceil(count / NOTICES_PER_PAGE))
}

/** The page number kept within 1..total. */
export function clampPage(page: number, total: number): number {
  return Math.min(Math.max(1, page), total)
}

export function pageOf(list: readonly Notice[], page: number): Notice[] {
  return list.slice((page - 1) * NOTICES_PER_PAGE, page * NOTICES_PER_PAGE)
}

/** "09:05": hours and minutes, two digits each. */
export function clockText(date: Date): string {
  const two = (n: number) => String(n).padStart(2, '0')
  return `${two(date.getHours())}:${two(date.getMinutes())}`
}

/** Notice ids come as numbers or text; the page's query is text. */
export function findNotice(list: readonly Notice[], id: string | undefined): Notice | undefined {
  return id === undefined ? undefined : list.find((notice) => String(notice.id) === id)
}
