// Unique id of a run: completion time in whole seconds, "-", five characters from 0-9 and a-z.

const ALPHABET = '0123456789abcdefghijklmnopqrstuvwxyz'

export function makeSessionId(nowMs: number = Date.now(), random: () => number = Math.random): string {
  // Truncated, never rounded up: the id must not name a second that has not begun.
  const seconds = Math.floor(nowMs / 1000)
  let suffix = ''
  for (let i = 0; i < 5; i++) suffix += ALPHABET[Math.floor(random() * ALPHABET.length) % ALPHABET.length]
  return `${seconds}-${suffix}`
}
