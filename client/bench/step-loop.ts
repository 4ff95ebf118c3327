// Timing a chart step in the page: the synchronous part, the frame that follows it (from its
// animation callback until it is painted: a message posted there is handled once the frame is done,
// as step-timer.mjs does), and the whole step.

export interface StepSample {
  total: number
  script: number
  frame: number
}

// After the update: the next animation frame, then a task, which runs once that frame is painted.
export const painted = (): Promise<void> => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)))

export function percentile(sorted: readonly number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)]
}

function framePainted(): Promise<number> {
  return new Promise((resolve) =>
    requestAnimationFrame(() => {
      const frameAt = performance.now()
      const channel = new MessageChannel()
      channel.port1.onmessage = () => {
        channel.port1.close()
        resolve(frameAt)
      }
      channel.port2.postMessage(0)
    }),
  )
}

export async function timeStep(step: () => void): Promise<StepSample> {
  const t0 = performance.now()
  step()
  const t1 = performance.now()
  const frameAt = await framePainted()
  const t3 = performance.now()
  return { total: t3 - t0, script: t1 - t0, frame: t3 - frameAt }
}
