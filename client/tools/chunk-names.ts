// Names of the script chunks: each page after its route ("pages/r/records/records" →
// "pages-r-records-records"), code shared by several pages after those pages joined with "~",
// the libraries of the start-up code "chunk-vendors", and the charting library "echarts".

export interface ModuleInfoLike {
  importers: readonly string[]
  dynamicImporters: readonly string[]
}

export type ModuleInfoLookup = (id: string) => ModuleInfoLike | null

const PAGES_DIR = '/client/pages/'
const START_PAGE = '/client/index.html'

/** The page name of a page module, or null for any other module. */
export function pageName(id: string): string | null {
  const at = id.indexOf(PAGES_DIR)
  if (at < 0 || !id.endsWith('.vue')) return null
  return `pages-${id.slice(at + PAGES_DIR.length, -'.vue'.length).split('/').join('-')}`
}

/** Pages whose static import graph holds the module; "entry" when the start-up code does. */
function owners(id: string, info: ModuleInfoLookup): Set<string> {
  const found = new Set<string>()
  const seen = new Set<string>([id])
  const queue = [id]
  while (queue.length) {
    const current = queue.pop()!
    const module = info(current)
    if (!module) continue
    if (current.endsWith(START_PAGE)) found.add('entry')
    const page = pageName(current)
    if (page && module.dynamicImporters.length > 0) found.add(page)
    for (const importer of module.importers) {
      if (!seen.has(importer)) {
        seen.add(importer)
        queue.push(importer)
      }
    }
  }
  return found
}

const ECHARTS_PACKAGES = ['echarts', 'zrender', 'tslib']

export function chunkGroupName(id: string, info: ModuleInfoLookup): string | null {
  // tslib's helpers serve ECharts alone; in a page chunk they would make the two chunks import each other.
  if (ECHARTS_PACKAGES.some((name) => id.includes(`/node_modules/${name}/`))) return 'echarts'
  if (pageName(id)) return null
  const pages = owners(id, info)
  if (pages.has('entry')) return id.includes('/node_modules/') ? 'chunk-vendors' : null
  if (pages.size < 2) return null
  return sharedName([...pages].sort())
}

// File names may not exceed 255 bytes; the chunk's hash and folder come on top of its name.
const LONGEST_NAME = 160

/** The sharing pages joined; when that is too long, the first pages, their count and a digest of all. */
function sharedName(pages: readonly string[]): string {
  const joined = pages.join('~')
  if (joined.length <= LONGEST_NAME) return joined
  let digest = 0x811c9dc5
  for (let i = 0; i < joined.length; i++) digest = Math.imul(digest ^ joined.charCodeAt(i), 0x01000193) >>> 0
  const tail = `~and-${pages.length - 2}-more-${digest.toString(36)}`
  return pages.slice(0, 2).join('~').slice(0, LONGEST_NAME - tail.length) + tail
}
