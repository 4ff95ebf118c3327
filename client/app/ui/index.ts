// Toasts, modal dialogs, the masked loading indicator, action sheets and the date picker.
import { ui, type ModalResult } from './ui-state'

let toastTimer: ReturnType<typeof setTimeout> | null = null

export interface ToastOptions {
  title: string
  icon?: 'none' | 'success' | 'error' | 'loading'
  duration?: number
  mask?: boolean
}

/** A short message; no icon and 2 s unless told otherwise. */
export function showToast(options: ToastOptions | string): void {
  const o = typeof options === 'string' ? { title: options } : options
  if (toastTimer) clearTimeout(toastTimer)
  ui.toast = { title: o.title, icon: o.icon ?? 'none', mask: o.mask ?? false }
  toastTimer = setTimeout(() => {
    ui.toast = null
    toastTimer = null
  }, o.duration ?? 2000)
}

export function hideToast(): void {
  if (toastTimer) clearTimeout(toastTimer)
  toastTimer = null
  ui.toast = null
}

export function showLoading(options: { title?: string; mask?: boolean } | string = {}): void {
  const o = typeof options === 'string' ? { title: options } : options
  ui.loading = { title: o.title ?? '加载中', mask: o.mask ?? true }
}

export function hideLoading(): void {
  ui.loading = null
}

export interface ModalOptions {
  title?: string
  content?: string
  showCancel?: boolean
  cancelText?: string
  cancelColor?: string
  confirmText?: string
  confirmColor?: string
  editable?: boolean
  placeholderText?: string
}

/** A dialog with one or two buttons, optionally with a text input. */
export function showModal(options: ModalOptions): Promise<ModalResult> {
  return new Promise((resolve) => {
    ui.modals.push({
      title: options.title ?? '',
      content: options.content ?? '',
      showCancel: options.showCancel ?? true,
      cancelText: options.cancelText ?? '取消',
      cancelColor: options.cancelColor ?? '#000000',
      confirmText: options.confirmText ?? '确定',
      confirmColor: options.confirmColor ?? '#1a6df8',
      editable: options.editable ?? false,
      placeholderText: options.placeholderText ?? '',
      inputValue: '',
      resolve,
    })
  })
}

/** Closes the topmost dialog as if its button was pressed. */
export function answerModal(confirm: boolean): void {
  const modal = ui.modals.pop()
  if (!modal) return
  modal.resolve(modal.editable ? { confirm, cancel: !confirm, content: modal.inputValue } : { confirm, cancel: !confirm })
}

/** A list of choices; resolves with the tapped index, or null when dismissed. */
export function showActionSheet(itemList: string[], itemColor = '#000000'): Promise<number | null> {
  return new Promise((resolve) => {
    ui.actionSheet?.resolve(null)
    ui.actionSheet = { itemList, itemColor, resolve }
  })
}

export function answerActionSheet(tapIndex: number | null): void {
  const sheet = ui.actionSheet
  ui.actionSheet = null
  sheet?.resolve(tapIndex)
}

/** A date picker over YYYY-MM-DD; resolves with the chosen date, or null when dismissed. */
export function showDatePicker(options: { value: string; start?: string; end?: string }): Promise<string | null> {
  return new Promise((resolve) => {
    ui.datePicker?.resolve(null)
    ui.datePicker = { value: options.value, start: options.start ?? '1990-01-01', end: options.end ?? '2099-12-31', resolve }
  })
}

export function answerDatePicker(value: string | null): void {
  const picker = ui.datePicker
  ui.datePicker = null
  picker?.resolve(value)
}

/** Whether a dialog, sheet or picker currently takes the user's input. */
export function isOverlayOpen(): boolean {
  return ui.modals.length > 0 || ui.actionSheet !== null || ui.datePicker !== null || (ui.loading?.mask ?? false)
}
