// Route addresses: "/pages/r/records/records?x=1" ↔ route and decoded query.
export type Query = Record<string, string>

export interface Location {
  route: string
  query: Query
}

function decode(text: string): string {
  try {
    return decodeURIComponent(text.replace(/\+/g, ' '))
  } catch {
    return text
  }
}

export function parseQuery(text: string): Query {
  const query: Query = {}
  for (const part of text.split('&')) {
    if (!part) continue
    const eq = part.indexOf('=')
    const name = decode(eq < 0 ? part : part.slice(0, eq))
    if (name && !(name in query)) query[name] = eq < 0 ? '' : decode(part.slice(eq + 1))
  }
  return query
}

/** "/pages/a/b?x=%E4%B8%AD" → { route: "pages/a/b", query: { x: "中" } }; "/" is the home route. */
export function parseUrl(url: string): Location {
  const q = url.indexOf('?')
  const path = (q < 0 ? url : url.slice(0, q)).replace(/^\/+/, '').replace(/\/+$/, '')
  return { route: path || 'pages/index/index', query: q < 0 ? {} : parseQuery(url.slice(q + 1)) }
}

export function formatUrl(location: Location): string {
  const query = Object.entries(location.query)
    .map(([k, v]) => `${encodeURIComponent(k)}=${encodeURIComponent(v)}`)
    .join('&')
  return `/${location.route}${query ? `?${query}` : ''}`
}

/** A text that some callers encode twice: decoded once more when it holds a "%", else kept. */
export function decodeIfEncoded(text: string): string {
  if (!text.includes('%')) return text
  try {
    return decodeURIComponent(text)
  } catch {
    return text
  }
}
