export const SLOGANS = [
  '熟能生巧',
  '投资有风险，入市需谨慎',
  '知行合一，方得始终',
  '市场永远是对的',
  '耐心是投资者最好的美德',
  '风险控制比盈利更重要',
] as const

/** The slogan after `current`, round the list; an unknown one is followed by the first. */
export function nextSlogan(current: string): string {
  const at = SLOGANS.indexOf(current as (typeof SLOGANS)[number])
  return SLOGANS[at < 0 ? 0 : (at + 1) % SLOGANS.length]
}
