// The strategy tab's lists as the service sends them, and the article site's addresses.
import { config } from '../../../app/config'

export interface StrategyItem {
  id: string
  icon: string
  title: string
  views: string
  points: string[]
}

export type SectionKey = 'guide' | 'skills' | 'cases' | 'video'

export interface StrategyData {
  guide: StrategyItem[]
  skills: StrategyItem[]
  cases: StrategyItem[]
  videos: StrategyItem[]
}

export const EMPTY_STRATEGY: StrategyData = { guide: [], skills: [], cases: [], videos: [] }

export interface Section {
  key: SectionKey
  tab: string
  heading: string
  list: keyof StrategyData
  counter: '次阅读' | '次播放'
}

export const SECTIONS: readonly Section[] = [
  { key: 'guide', tab: '📚 操作指南', heading: '📖 基础操作指南', list: 'guide', counter: '次阅读' },
  { key: 'skills', tab: '💡 实战技巧', heading: '💡 核心训练技巧', list: 'skills', counter: '次阅读' },
  { key: 'cases', tab: '🏆 高手案例', heading: '🏆 实战案例解析', list: 'cases', counter: '次播放' },
  { key: 'video', tab: '🎬 视频教学', heading: '🎬精选视频教程', list: 'videos', counter: '次播放' },
]

function text(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : ''
}

function itemFrom(entry: unknown): StrategyItem {
  const e = (entry && typeof entry === 'object' ? entry : {}) as Record<string, unknown>
  return {
    id: text(e.id),
    icon: text(e.icon),
    title: text(e.title),
    views: text(e.views) || '0',
    points: Array.isArray(e.points) ? e.points.map(text).filter((p) => p !== '') : [],
  }
}

function listFrom(value: unknown): StrategyItem[] {
  return Array.isArray(value) ? value.map(itemFrom) : []
}

export function strategyFrom(data: unknown): StrategyData {
  const d = (data && typeof data === 'object' ? data : {}) as Record<string, unknown>
  return { guide: listFrom(d.guide), skills: listFrom(d.skills), cases: listFrom(d.cases), videos: listFrom(d.videos) }
}

export function articleUrl(id: string): string {
  return `${config.articleSiteUrl}/index/article/detail/id/${encodeURIComponent(id)}.html`
}

export function sectionUrl(section: SectionKey): string {
  return `${config.articleSiteUrl}/index/index/${section}.html`
}

/** The article view's route showing an address. */
export function articleViewRoute(url: string): string {
  return `/pages/s/s_webview/s_webview?url=${encodeURIComponent(url)}`
}
