// The image picker: the system's file chooser for pictures. Each picked image is yielded as a local
// object address ("blob:"), readable only by this page until it is uploaded.
export const PICKABLE_TYPES = 'image/png,image/jpeg,image/webp'

/** Up to `count` images; an empty list when the user cancels. */
export function chooseImage(options: { count?: number } = {}): Promise<string[]> {
  const count = Math.max(1, options.count ?? 1)
  return new Promise((resolve) => {
    const input = document.createElement('input')
    input.type = 'file'
    input.accept = PICKABLE_TYPES
    input.multiple = count > 1
    input.style.display = 'none'
    const finish = (paths: string[]) => {
      input.remove()
      resolve(paths)
    }
    input.addEventListener('change', () => {
      const files = Array.from(input.files ?? []).slice(0, count)
      finish(files.map((file) => URL.createObjectURL(file)))
    })
    input.addEventListener('cancel', () => finish([]))
    document.body.appendChild(input)
    input.click()
  })
}
