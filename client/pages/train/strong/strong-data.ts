// The weekly strong list from the service; the built-in list when the answer cannot be used.
import { request } from '../../../app/request'
import { builtInStrongList, readStrongAnswer, type StrongList } from '../../../common/strong-list'

export async function loadStrongList(): Promise<StrongList> {
  try {
    return readStrongAnswer(await request({ url: 'strong/get_strong_list.php' })) ?? builtInStrongList()
  } catch (error) {
    console.error('强势列表获取失败', error)
    return builtInStrongList()
  }
}
