// Every route of the client with its title and navigation style; page code loads on first visit.
import type { Component } from 'vue'

export type PageLoader = () => Promise<{ default: Component }>

export interface PageEntry {
  route: string
  title: string
  /** "custom" pages draw their own top area and have no navigation bar. */
  custom?: boolean
  tab?: number
  navBackground?: string
  pullDownRefresh?: boolean
  load: PageLoader
}

export interface TabItem {
  text: string
  route: string
  icon: string
  selectedIcon: string
}

export const TAB_BAR: readonly TabItem[] = [
  { text: '首页', route: 'pages/index/index', icon: 'static/img/home.png', selectedIcon: 'static/img/homeSelected.png' },
  { text: '攻略', route: 'pages/s/strategy/strategy', icon: 'static/img/g.png', selectedIcon: 'static/img/gS.png' },
  { text: '特训', route: 'pages/instructor/instructor', icon: 'static/img/sir.png', selectedIcon: 'static/img/sirs.png' },
  { text: '复盘', route: 'pages/r/replay/replay', icon: 'static/img/re.png', selectedIcon: 'static/img/reS.png' },
  { text: '我的', route: 'pages/my/my', icon: 'static/img/mine.png', selectedIcon: 'static/img/mineSelected.png' },
]

export const HOME_ROUTE = 'pages/index/index'

const underConstruction: PageLoader = () => import('../../pages/under-construction.vue')

type Row = [route: string, title: string, options?: Partial<Omit<PageEntry, 'route' | 'title'>>]

const rows: Row[] = [
  ['pages/index/index', '澄岳训练营', { tab: 0, load: () => import('../../pages/index/index.vue') }],
  ['pages/chart/portrait', 'K线训练', { custom: true, load: () => import('../../pages/chart/portrait.vue') }],
  ['pages/chart/landscape', 'K线训练', { custom: true, load: () => import('../../pages/chart/landscape.vue') }],
  ['pages/my/my', '我的', { tab: 4, load: () => import('../../pages/my/my.vue') }],
  ['pages/train/free/free', '精选训练', { load: () => import('../../pages/train/free/free.vue') }],
  ['pages/train/self/self', '自选训练', { load: () => import('../../pages/train/self/self.vue') }],
  ['pages/train/random/random', '随机训练', { load: () => import('../../pages/train/random/random.vue') }],
  ['pages/train/match/match', '对战训练', { load: () => import('../../pages/train/match/match.vue') }],
  ['pages/train/strong/strong', '强势训练', { load: () => import('../../pages/train/strong/strong.vue') }],
  ['pages/s/strategy/strategy', '攻略', { tab: 1, load: () => import('../../pages/s/strategy/strategy.vue') }],
  ['pages/r/replay/replay', '复盘', { tab: 3, load: () => import('../../pages/r/replay/replay.vue') }],
  ['pages/instructor/instructor', '特训营', { tab: 2, load: () => import('../../pages/instructor/instructor.vue') }],
  ['pages/summary/summary', '训练结果', { load: () => import('../../pages/summary/summary.vue') }],
  ['pages/r/review/review', '复盘', { load: () => import('../../pages/r/review/review.vue') }],
  ['pages/r/records/records', '训练记录', { load: () => import('../../pages/r/records/records.vue') }],
  ['pages/r/analysis/analysis', '分析', { load: () => import('../../pages/r/analysis/analysis.vue') }],
  ['pages/r/mul_report/mul_report', '报告', { load: () => import('../../pages/r/mul_report/mul_report.vue') }],
  ['pages/r/report/report', '深度训练报告', { load: () => import('../../pages/r/report/report.vue') }],
  ['pages/p/battle/battle', '对战训练', { custom: true, load: () => import('../../pages/p/battle/battle.vue') }],
  ['pages/p/history/history', '对战历史', { load: () => import('../../pages/p/history/history.vue') }],
  ['pages/p/invite/invite', '邀请对战', { load: () => import('../../pages/p/invite/invite.vue') }],
  ['pages/p/prematch/prematch', '对战准备', { custom: true, load: () => import('../../pages/p/prematch/prematch.vue') }],
  ['pages/p/result/result', '对战结果', { load: () => import('../../pages/p/result/result.vue') }],
  ['pages/mullogin/mullogin', '登录', { custom: true, load: () => import('../../pages/mullogin/mullogin.vue') }],
  ['pages/loginagree/loginagree', '协议同意登录', { load: () => import('../../pages/loginagree/loginagree.vue') }],
  ['pages/act/zone/zone', '活动专区', { pullDownRefresh: true, load: () => import('../../pages/act/zone/zone.vue') }],
  ['pages/act/act_detail/act_detail', '活动详情', { load: () => import('../../pages/act/act_detail/act_detail.vue') }],
  ['pages/disclaimer/disclaimer', '免责声明', { load: () => import('../../pages/disclaimer/disclaimer.vue') }],
  ['pages/s/s_webview/s_webview', '攻略详情', { load: () => import('../../pages/s/s_webview/s_webview.vue') }],
  ['pages/instructor/camp/training/training', '训练营', { load: () => import('../../pages/instructor/camp/training/training.vue') }],
  ['pages/instructor/camp/evaluation/evaluation', '评估', { load: () => import('../../pages/instructor/camp/evaluation/evaluation.vue') }],
  ['pages/instructor/camp/camp_history/camp_history', '训练营历史', { load: () => import('../../pages/instructor/camp/camp_history/camp_history.vue') }],
  ['pages/instructor/camp/guide/guide', '指南', { load: () => import('../../pages/instructor/camp/guide/guide.vue') }],
  ['pages/m/settings/settings', '设置', { load: () => import('../../pages/m/settings/settings.vue') }],
  ['pages/m/home/webview/webview', '', { load: () => import('../../pages/m/home/webview/webview.vue') }],
  ['pages/m/detail/detail', '详情', { load: () => import('../../pages/m/detail/detail.vue') }],
  ['pages/m/feedback/feedback', '反馈', { load: () => import('../../pages/m/feedback/feedback.vue') }],
  ['pages/m/notice/notice', '通知', { load: () => import('../../pages/m/notice/notice.vue') }],
  ['pages/m/profile/profile', '个人资料', { load: () => import('../../pages/m/profile/profile.vue') }],
  ['pages/points/center/center', '积分中心', { load: () => import('../../pages/points/center/center.vue') }],
  ['pages/points/p_history/p_history', '积分历史', { load: () => import('../../pages/points/p_history/p_history.vue') }],
  ['pages/points/rules/rules', '积分规则', { load: () => import('../../pages/points/rules/rules.vue') }],
  ['pages/points/invite_friend/invite_friend', '邀请好友得积分', { load: () => import('../../pages/points/invite_friend/invite_friend.vue') }],
  ['pages/points/bind_invite/bind_invite', '填写邀请ID', { navBackground: '#fff', load: () => import('../../pages/points/bind_invite/bind_invite.vue') }],
  ['pages/race/hall/hall', '对战比赛', { pullDownRefresh: true, load: () => import('../../pages/race/hall/hall.vue') }],
  ['pages/race/create/create', '创建比赛房间', { load: () => import('../../pages/race/create/create.vue') }],
  ['pages/race/room/room', '比赛房间', { pullDownRefresh: true, load: () => import('../../pages/race/room/room.vue') }],
  ['pages/race/battle/battle', '比赛中', { custom: true, load: () => import('../../pages/race/battle/battle.vue') }],
  ['pages/race/result/result', '比赛结果', { custom: true, load: () => import('../../pages/race/result/result.vue') }],
  ['pages/race/rules/rules', '对战比赛规则', { load: () => import('../../pages/race/rules/rules.vue') }],
]

export const PAGE_MAP: ReadonlyMap<string, PageEntry> = new Map(
  rows.map(([route, title, options]) => [route, { route, title, load: underConstruction, ...options }]),
)

export function isTabRoute(route: string): boolean {
  return PAGE_MAP.get(route)?.tab !== undefined
}
