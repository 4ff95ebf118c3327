// A stand-in for the service at the fetch level: answers by path and records every call.
import { vi } from 'vitest'

export interface Call {
  path: string
  method: string
  headers: Record<string, string>
  query: Record<string, string>
  body: Record<string, unknown> | null
}

export type Answer = { status?: number; body: unknown } | Error

export function fakeService(answer: (call: Call) => Answer) {
  const calls: Call[] = []
  const fetchMock = vi.fn(async (input: string, init: RequestInit = {}) => {
    const url = new URL(input)
    const headers = { ...(init.headers as Record<string, string>) }
    const type = Object.entries(headers).find(([k]) => k.toLowerCase() === 'content-type')?.[1] ?? ''
    let body: Record<string, unknown> | null = null
    if (typeof init.body === 'string') {
      body = type.includes('x-www-form-urlencoded')
        ? Object.fromEntries(new URLSearchParams(init.body))
        : JSON.parse(init.body)
    }
    const call: Call = {
      path: url.pathname.replace(/^\//, ''),
      method: init.method ?? 'GET',
      headers,
      query: Object.fromEntries(url.searchParams),
      body,
    }
    calls.push(call)
    const result = answer(call)
    if (result instanceof Error) throw result
    const text = typeof result.body === 'string' ? result.body : JSON.stringify(result.body)
    return new Response(text, { status: result.status ?? 200 })
  })
  vi.stubGlobal('fetch', fetchMock)
  return { calls, fetchMock }
}
