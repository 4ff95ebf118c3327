// The weekly list of strong stocks: the service's answer read, or the list built into the client.

export interface StrongStock {
  name: string
  code: string
  change: number | string
  concept: string
}

export interface StrongList {
  stocks: StrongStock[]
  periodName: string
  updateTime: string
}

export const BUILT_IN_STRONG_LIST: Readonly<StrongList> = Object.freeze({
  periodName: '2025第28周数据',
  updateTime: '2025-07-11',
  stocks: [
    { name: '国投中鲁', code: '600962.SH', change: 61.13, concept: '并购重组' },
    { name: '四方新材', code: '605122.SH', change: 61.21, concept: '新型城镇化' },
    { name: '华媒控股', code: '000607.SZ', change: 46.99, concept: 'RWA（真实世界资产）' },
    { name: '国晟科技', code: '603778.SH', change: 42.98, concept: '光伏' },
    { name: '南华期货', code: '603093.SH', change: 36.96, concept: '稳定币' },
    { name: '美丽生态', code: '000010.SZ', change: 34.46, concept: '国企改革' },
    { name: '北方稀土', code: '600111.SH', change: 21.66, concept: '稀土永磁' },
    { name: '中银证券', code: '601696.SH', change: 22.56, concept: '券商' },
    { name: '绿地控股', code: '600606.SH', change: 26.83, concept: '房地产' },
    { name: '晨光新材', code: '605399.SH', change: 23.3, concept: '有机硅' },
  ],
})

export function builtInStrongList(): StrongList {
  return { ...BUILT_IN_STRONG_LIST, stocks: BUILT_IN_STRONG_LIST.stocks.map((s) => ({ ...s })) }
}

const text = (value: unknown): string => (typeof value === 'string' || typeof value === 'number' ? String(value) : '')

/** The list of a "strong/get_strong_list.php" answer, or null when it cannot be used. */
export function readStrongAnswer(answer: unknown): StrongList | null {
  const a = answer as { code?: unknown; data?: { stocks?: unknown; period_name?: unknown; update_time?: unknown } } | null
  if (!a || a.code !== 200 || !a.data || !Array.isArray(a.data.stocks)) return null
  const stocks = a.data.stocks
    .filter((s): s is Record<string, unknown> => !!s && typeof s === 'object' && text((s as StrongStock).code) !== '')
    .map((s) => ({ name: text(s.name), code: text(s.code), change: (s.change as number | string) ?? '', concept: text(s.concept) }))
  if (stocks.length === 0) return null
  return { stocks, periodName: text(a.data.period_name), updateTime: text(a.data.update_time) }
}

/** The weekly change as shown: "+" before a positive value, then "%". */
export function formatChange(change: number | string): string {
  return `${Number(change) > 0 ? '+' : ''}${change}%`
}
