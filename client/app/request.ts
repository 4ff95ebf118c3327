// Service calls: GET with query fields, POST with a JSON or form body. Only status 200 counts;
// the success test inside the answer belongs to each caller.
import { config } from './config'
import { storage } from './storage'

export type Fields = Record<string, unknown>

export interface RequestOptions {
  /** Path relative to the service base URL; may carry its own query. */
  url: string
  method?: string
  data?: Fields | null
  header?: Record<string, string>
  timeout?: number
}

export interface TransportResult {
  statusCode: number
  data: any
}

export const SESSION_HEADER = 'X-Session-Token'
const JSON_TYPE = 'application/json'
const FORM_TYPE = 'application/x-www-form-urlencoded'

let sessionRefused: () => void = () => {}

/** Called when the service refuses the session token (status 401 on a call that carried it). */
export function onSessionRefused(handler: () => void): void {
  sessionRefused = handler
}

export function serviceUrl(path: string): string {
  return /^[a-z]+:\/\//i.test(path) ? path : config.serviceBaseUrl + path.replace(/^\/+/, '')
}

/** The session token of the signed-in user, kept with the user record. */
export function sessionToken(): string {
  const user = storage.get('userInfo')
  return user && typeof user.session_token === 'string' ? user.session_token : ''
}

function fieldText(value: unknown): string {
  if (value === null || value === undefined) return ''
  return typeof value === 'object' ? JSON.stringify(value) : String(value)
}

export function encodeFields(data: Fields | null | undefined): string {
  return Object.entries(data ?? {})
    .filter(([, v]) => v !== undefined)
    .map(([k, v]) => `${encodeURIComponent(k)}=${encodeURIComponent(fieldText(v))}`)
    .join('&')
}

function withQuery(url: string, data: Fields | null | undefined): string {
  const query = encodeFields(data)
  if (!query) return url
  return url + (url.includes('?') ? '&' : '?') + query
}

function headerValue(headers: Record<string, string>, name: string): string {
  const key = Object.keys(headers).find((k) => k.toLowerCase() === name.toLowerCase())
  return key ? headers[key] : ''
}

function parseBody(text: string): unknown {
  try {
    return JSON.parse(text)
  } catch {
    return text
  }
}

/** Sends one request and yields status and parsed body; never applies the status rule. */
export async function transport(options: RequestOptions): Promise<TransportResult> {
  const method = (options.method ?? 'GET').toUpperCase()
  const headers: Record<string, string> = { ...(options.header ?? { 'content-type': JSON_TYPE }) }
  const token = sessionToken()
  if (token) headers[SESSION_HEADER] = token
  let url = serviceUrl(options.url)
  let body: string | undefined
  if (method === 'GET') {
    url = withQuery(url, options.data)
  } else if (options.data !== undefined && options.data !== null) {
    body = headerValue(headers, 'content-type').includes(FORM_TYPE) ? encodeFields(options.data) : JSON.stringify(options.data)
  }
  const controller = new AbortController()
  const timer = setTimeout(() => controller.abort(), options.timeout ?? config.timeoutMs)
  try {
    const response = await fetch(url, { method, headers, body, signal: controller.signal })
    const data = parseBody(await response.text())
    if (response.status === 401 && token) sessionRefused()
    return { statusCode: response.status, data }
  } catch (error) {
    throw new Error(controller.signal.aborted ? '请求超时' : '网络连接失败，请检查网络', { cause: error })
  } finally {
    clearTimeout(timer)
  }
}

async function statusChecked(options: RequestOptions): Promise<any> {
  const result = await transport(options)
  if (result.statusCode !== 200) throw new Error(`请求失败: ${result.statusCode}`)
  return result.data
}

export function request(options: RequestOptions): Promise<any> {
  return statusChecked({ ...options, header: options.header ?? { 'content-type': JSON_TYPE } })
}

export function requestPost(options: RequestOptions): Promise<any> {
  return statusChecked({ ...options, method: 'POST', header: options.header ?? { 'content-type': FORM_TYPE } })
}

export function requestPostJSON(options: RequestOptions): Promise<any> {
  return statusChecked({ ...options, method: 'POST', header: { ...options.header, 'content-type': JSON_TYPE } })
}

export interface UploadOptions {
  url: string
  file: Blob
  fileName?: string
  name?: string
  formData?: Fields
  timeout?: number
}

/** A multipart upload; yields status and the answer's text as the service sent it. */
export async function uploadFile(options: UploadOptions): Promise<{ statusCode: number; data: string }> {
  const form = new FormData()
  for (const [k, v] of Object.entries(options.formData ?? {})) form.append(k, fieldText(v))
  form.append(options.name ?? 'file', options.file, options.fileName ?? 'file')
  const headers: Record<string, string> = {}
  const token = sessionToken()
  if (token) headers[SESSION_HEADER] = token
  const controller = new AbortController()
  const timer = setTimeout(() => controller.abort(), options.timeout ?? config.timeoutMs)
  try {
    const response = await fetch(serviceUrl(options.url), { method: 'POST', body: form, headers, signal: controller.signal })
    if (response.status === 401 && token) sessionRefused()
    return { statusCode: response.status, data: await response.text() }
  } catch (error) {
    throw new Error(controller.signal.aborted ? '上传超时' : '网络连接失败，请检查网络', { cause: error })
  } finally {
    clearTimeout(timer)
  }
}

/** Fetches a file into the page; `tempFilePath` is a local address of its bytes. */
export async function downloadFile(options: { url: string; timeout?: number }): Promise<{ statusCode: number; tempFilePath: string }> {
  const controller = new AbortController()
  const timer = setTimeout(() => controller.abort(), options.timeout ?? config.timeoutMs)
  try {
    const response = await fetch(options.url, { signal: controller.signal })
    if (response.status !== 200) return { statusCode: response.status, tempFilePath: '' }
    return { statusCode: 200, tempFilePath: URL.createObjectURL(await response.blob()) }
  } catch (error) {
    throw new Error(controller.signal.aborted ? '下载超时' : '网络连接失败，请检查网络', { cause: error })
  } finally {
    clearTimeout(timer)
  }
}
