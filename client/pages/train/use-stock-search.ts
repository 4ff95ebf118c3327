// Stock search of the free and self pages: the local list when there is one, else the service.
import { ref, type Ref } from 'vue'
import { request } from '../../app/request'
import { hasLocalStocks, searchLocalStock, type StockHit } from '../../app/stock-list'

export interface StockSearch {
  text: Ref<string>
  results: Ref<StockHit[]>
  onInput(text: string): Promise<void>
  clear(): void
}

/** `showEmptyAnswers`: an empty service answer clears the results (the self page) or is ignored. */
export function useStockSearch(showEmptyAnswers: boolean): StockSearch {
  const text = ref('')
  const results = ref<StockHit[]>([])
  // Answers can overtake each other; only the latest search may set the results.
  let latest = 0

  async function onInput(value: string): Promise<void> {
    text.value = value
    const query = value.trim().toUpperCase()
    const search = ++latest
    if (!query) {
      results.value = []
      return
    }
    if (hasLocalStocks()) {
      results.value = searchLocalStock(query)
      return
    }
    try {
      const answer = await request({ url: 'search.php', data: { query } })
      if (search !== latest || !Array.isArray(answer)) return
      if (answer.length > 0 || showEmptyAnswers) results.value = answer
    } catch (error) {
      console.error('搜索失败', error)
    }
  }

  function clear(): void {
    latest++
    text.value = ''
    results.value = []
  }

  return { text, results, onInput, clear }
}
