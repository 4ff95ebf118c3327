// Saving bytes made in the page: a download link clicked in the document. In the shell the page
// bridge takes the click over and saves through the native dialog; a browser downloads it.

// The bridge fetches the link's bytes after the click; the address must outlive that.
const URL_LIFETIME_MS = 60_000

export function saveFile(name: string, blob: Blob): void {
  const url = URL.createObjectURL(blob)
  const link = document.createElement('a')
  link.href = url
  link.download = name
  link.style.display = 'none'
  document.body.append(link)
  link.click()
  link.remove()
  setTimeout(() => URL.revokeObjectURL(url), URL_LIFETIME_MS)
}
