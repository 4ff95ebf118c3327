// Attaches the chart page's keyboard while the page is on top, and only then.
import { isOverlayOpen } from '../../app/ui'
import type { KeyCommand, KeyContext } from './training-keys'
import { isTextField, keyCommand } from './training-keys'

export interface TrainingKeys {
  attach(): void
  detach(): void
}

export function useTrainingKeys(context: () => Omit<KeyContext, 'typing' | 'overlay'>, run: (command: KeyCommand) => void): TrainingKeys {
  function onKeyDown(event: KeyboardEvent): void {
    const command = keyCommand(event, { ...context(), typing: isTextField(document.activeElement), overlay: isOverlayOpen() })
    if (command === null) return
    // Space would also scroll the page or press the focused button.
    event.preventDefault()
    run(command)
  }
  let attached = false
  return {
    attach() {
      if (!attached) window.addEventListener('keydown', onKeyDown)
      attached = true
    },
    detach() {
      window.removeEventListener('keydown', onKeyDown)
      attached = false
    },
  }
}
