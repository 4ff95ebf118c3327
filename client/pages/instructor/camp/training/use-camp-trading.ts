// The trading segment of a camp day: the camp's own account stepped bar by bar, its dialogs and
// stop prompts, then the score and the result card.
import { reactive } from 'vue'
import { showModal, showToast } from '../../../../app/ui'
import {
  buy,
  buyRefusal,
  createTradingState,
  currentClose,
  isLastBar,
  maxBuyShares,
  nextBar,
  sell,
  sellAll,
  sellRefusal,
  type TradingState,
} from '../../../../common/camp/camp-account'
import { tradingResult, type DayResult } from '../../../../common/camp/camp-results'
import { patternIndexOf, type CampSegment } from '../../../../common/camp/camp-segment'
import { scoreTrading, type TradingScore } from '../../../../common/camp/camp-trading-score'

export interface CampTradingView {
  state: TradingState | null
  dialog: 'buy' | 'sell' | null
  score: TradingScore | null
  /** The pattern's first bar among the segment's bars. */
  patternIndex: number
}

export function useCampTrading(redraw: () => void, done: (result: DayResult) => void) {
  const view = reactive<CampTradingView>({ state: null, dialog: null, score: null, patternIndex: 0 })
  let segment: CampSegment = {}
  let segmentIndex = 0

  function start(next: CampSegment, index: number): void {
    segment = next
    segmentIndex = index
    view.state = createTradingState(next)
    view.dialog = null
    view.score = null
    view.patternIndex = patternIndexOf(next)
    redraw()
  }

  const toast = (title: string): void => {
    if (title) showToast({ title })
  }

  function openBuy(): void {
    const state = view.state
    if (!state || !state.canBuy) return
    const refusal = buyRefusal(state)
    if (refusal) toast(refusal)
    else view.dialog = 'buy'
  }

  function openSell(): void {
    const state = view.state
    if (!state || !state.canSell) return
    const refusal = sellRefusal(state)
    if (refusal === null) view.dialog = 'sell'
    else toast(refusal)
  }

  function pick(ratio: number): void {
    const state = view.state
    const side = view.dialog
    view.dialog = null
    if (!state || !side) return
    toast(side === 'buy' ? buy(state, ratio) : sell(state, ratio))
    redraw()
  }

  const closeDialog = (): void => {
    view.dialog = null
  }

  /** Lines of the open dialog. */
  function dialogLines(): string[] {
    const state = view.state
    if (!state || !view.dialog) return []
    const holding = `当前持仓：${state.stockHeld} 股`
    return view.dialog === 'buy' ? [`最大可买：${maxBuyShares(state.currentCapital, currentClose(state))} 股`, holding] : [holding]
  }

  async function step(): Promise<void> {
    const state = view.state
    if (!state || view.score) return
    if (isLastBar(state)) {
      finish()
      return
    }
    const prompt = nextBar(state)
    redraw()
    if (!prompt) return
    const answer = await showModal({ title: prompt.title, content: prompt.content, confirmText: '卖出', cancelText: '继续持仓' })
    if (answer.confirm) {
      toast(sellAll(state))
      redraw()
    }
  }

  function finish(): void {
    const state = view.state
    if (!state) return
    sellAll(state, true)
    redraw()
    view.score = scoreTrading(state, segment)
  }

  /** Leaves the result card: the segment's record goes to the day's results. */
  function leave(): void {
    const state = view.state
    const score = view.score
    if (!state || !score) return
    view.state = null
    view.score = null
    done(tradingResult(segment, segmentIndex, state, score))
  }

  return { view, start, openBuy, openSell, pick, closeDialog, dialogLines, step, leave }
}
