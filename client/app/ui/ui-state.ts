// The state of the runtime's UI primitives, rendered by components/ui-layer.vue.
import { reactive } from 'vue'

export interface ToastState {
  title: string
  icon: 'none' | 'success' | 'error' | 'loading'
  mask: boolean
}

export interface ModalState {
  title: string
  content: string
  showCancel: boolean
  cancelText: string
  cancelColor: string
  confirmText: string
  confirmColor: string
  editable: boolean
  placeholderText: string
  inputValue: string
  resolve: (result: ModalResult) => void
}

export interface ModalResult {
  confirm: boolean
  cancel: boolean
  content?: string
}

export interface ActionSheetState {
  itemList: string[]
  itemColor: string
  resolve: (tapIndex: number | null) => void
}

export interface DatePickerState {
  value: string
  start: string
  end: string
  resolve: (value: string | null) => void
}

export const ui = reactive({
  toast: null as ToastState | null,
  loading: null as { title: string; mask: boolean } | null,
  modals: [] as ModalState[],
  actionSheet: null as ActionSheetState | null,
  datePicker: null as DatePickerState | null,
})
