// Runs in the page: times every step inside the page, from the key to just after the next frame is
// painted (a message posted from the frame's animation callback is handled once the frame is done).
// With `log`, each time is also written to the console as "step-ms <ms> <key>", for a window that
// can only be read through its console.
export async function installStepTimer(log = false) {
  window.__stepTimes = []
  document.addEventListener('keydown', (event) => {
    const at = performance.now()
    requestAnimationFrame(() => {
      const channel = new MessageChannel()
      channel.port1.onmessage = () => {
        const ms = performance.now() - at
        channel.port1.close() // no port pair outlives its step
        window.__stepTimes.push(ms)
        if (log) console.log(`step-ms ${ms.toFixed(2)} ${event.key}`)
      }
      channel.port2.postMessage(0)
    })
  }, { capture: true })
}
