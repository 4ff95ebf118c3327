// Runs in the page: times every step inside the page, from the key to just after the next frame is
// painted (a message posted from the frame's animation callback is handled once the frame is done).
export async function installStepTimer() {
  window.__stepTimes = []
  document.addEventListener('keydown', () => {
    const at = performance.now()
    requestAnimationFrame(() => {
      const channel = new MessageChannel()
      channel.port1.onmessage = () => window.__stepTimes.push(performance.now() - at)
      channel.port2.postMessage(0)
    })
  }, { capture: true })
}
