// Unguessable ids from the browser's cryptographic generator.
export function randomHex(byteCount = 16): string {
  const bytes = new Uint8Array(byteCount)
  crypto.getRandomValues(bytes)
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('')
}
