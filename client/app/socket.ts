// One WebSocket connection at a time, relative to the socket base URL, with JSON text frames.
import { config } from './config'
import { sessionToken } from './request'

export interface SocketHandlers {
  onOpen?: () => void
  onMessage?: (message: Record<string, unknown>) => void
  onClose?: (event: { code: number; reason: string }) => void
  onError?: (error: Error) => void
}

export interface SocketConnection {
  send(message: unknown): boolean
  close(code?: number, reason?: string): void
  readonly isOpen: boolean
}

let current: WebSocket | null = null

function socketUrl(path: string, query: Record<string, string>): string {
  const params = new URLSearchParams(query)
  const token = sessionToken()
  if (token) params.set('token', token)
  const text = params.toString()
  return `${config.socketBaseUrl}${path.startsWith('/') ? path : `/${path}`}${text ? `?${text}` : ''}`
}

/** Opens a connection (closing any other first); it fails if not open within the time-out. */
export function connectSocket(path: string, query: Record<string, string>, handlers: SocketHandlers): SocketConnection {
  current?.close(1000, 'replaced')
  const socket = new WebSocket(socketUrl(path, query))
  current = socket
  const openTimer = setTimeout(() => {
    if (socket.readyState === WebSocket.CONNECTING) {
      handlers.onError?.(new Error('连接超时'))
      socket.close()
    }
  }, config.timeoutMs)
  socket.onopen = () => {
    clearTimeout(openTimer)
    handlers.onOpen?.()
  }
  socket.onmessage = (event) => {
    let message: unknown
    try {
      message = JSON.parse(String(event.data))
    } catch {
      return // frames that do not parse are ignored
    }
    if (message && typeof message === 'object') handlers.onMessage?.(message as Record<string, unknown>)
  }
  socket.onerror = () => handlers.onError?.(new Error('网络连接异常'))
  socket.onclose = (event) => {
    clearTimeout(openTimer)
    if (current === socket) current = null
    handlers.onClose?.({ code: event.code, reason: event.reason })
  }
  return {
    send(message: unknown): boolean {
      if (socket.readyState !== WebSocket.OPEN) return false
      socket.send(JSON.stringify(message))
      return true
    },
    close(code = 1000, reason = ''): void {
      socket.close(code, reason)
    },
    get isOpen() {
      return socket.readyState === WebSocket.OPEN
    },
  }
}

/** Closes the open connection, if any (pages that follow a socket page start clean). */
export function closeCurrentSocket(): void {
  current?.close(1000, 'closed')
  current = null
}
