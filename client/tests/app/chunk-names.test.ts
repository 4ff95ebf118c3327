import { describe, expect, it } from 'vitest'
import { chunkGroupName, pageName, type ModuleInfoLike } from '../../tools/chunk-names'

// index.html → main.ts → app.ts; two chart pages and the battle page share chart code.
const graph: Record<string, ModuleInfoLike> = {
  '/r/client/index.html': { importers: [], dynamicImporters: [] },
  '/r/client/main.ts': { importers: ['/r/client/index.html'], dynamicImporters: [] },
  '/r/client/app/app.ts': { importers: ['/r/client/main.ts', '/r/client/pages/my/my.vue'], dynamicImporters: [] },
  '/r/client/node_modules/vue/index.js': { importers: ['/r/client/main.ts'], dynamicImporters: [] },
  '/r/client/pages/my/my.vue': { importers: [], dynamicImporters: ['/r/client/app/page-map.ts'] },
  '/r/client/pages/chart/portrait.vue': { importers: [], dynamicImporters: ['/r/client/app/page-map.ts'] },
  '/r/client/pages/chart/landscape.vue': { importers: [], dynamicImporters: ['/r/client/app/page-map.ts'] },
  '/r/client/pages/p/battle/battle.vue': { importers: [], dynamicImporters: ['/r/client/app/page-map.ts'] },
  '/r/client/chart/host.ts': {
    importers: ['/r/client/pages/chart/portrait.vue', '/r/client/pages/chart/landscape.vue', '/r/client/chart/updates.ts'],
    dynamicImporters: [],
  },
  '/r/client/chart/updates.ts': { importers: ['/r/client/pages/p/battle/battle.vue'], dynamicImporters: [] },
  '/r/client/chart/only-portrait.ts': { importers: ['/r/client/pages/chart/portrait.vue'], dynamicImporters: [] },
}
const info = (id: string) => graph[id] ?? null

describe('chunk names', () => {
  it.each([
    ['/r/client/pages/r/records/records.vue', 'pages-r-records-records'],
    ['/r/client/pages/index/index.vue', 'pages-index-index'],
    ['/r/client/app/app.ts', null],
  ])('page name of %s', (id, name) => {
    expect(pageName(id)).toBe(name)
  })

  it.each([
    ['/r/client/chart/host.ts', 'pages-chart-landscape~pages-chart-portrait~pages-p-battle-battle'],
    ['/r/client/chart/only-portrait.ts', null], // stays in its page's chunk
    ['/r/client/app/app.ts', null], // start-up code stays in the entry
    ['/r/client/node_modules/vue/index.js', 'chunk-vendors'],
    ['/r/client/node_modules/echarts/core.js', 'echarts'],
    ['/r/client/node_modules/tslib/tslib.es6.js', 'echarts'],
  ])('group of %s', (id, group) => {
    expect(chunkGroupName(id, info)).toBe(group)
  })

  it('keeps the name of code shared by many pages short enough for a file name', () => {
    const pages = Array.from({ length: 12 }, (_, i) => `/r/client/pages/area${i}/page${i}/page${i}.vue`)
    const many: Record<string, ModuleInfoLike> = {
      '/r/client/common/shared.ts': { importers: pages, dynamicImporters: [] },
      ...Object.fromEntries(pages.map((page) => [page, { importers: [], dynamicImporters: ['/r/client/app/page-map.ts'] }])),
    }
    const name = chunkGroupName('/r/client/common/shared.ts', (id) => many[id] ?? null)!
    expect(name.length).toBeLessThanOrEqual(160)
    expect(name).toMatch(/^pages-area0-page0-page0~pages-area1-page1-page1~and-10-more-[0-9a-z]+$/)
    const fewer: Record<string, ModuleInfoLike> = { ...many, '/r/client/common/shared.ts': { importers: pages.slice(1), dynamicImporters: [] } }
    expect(chunkGroupName('/r/client/common/shared.ts', (id) => fewer[id] ?? null)).not.toBe(name)
  })
})
