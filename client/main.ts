// Start-up: load the stored state, open the page the address names, launch the App, and follow
// the document's visibility with the App's show and hide hooks.
import { createApp } from 'vue'
import { app } from './app/app'
import { addressOptions } from './app/invite'
import { followBrowserHistory, pages } from './app/navigation'
import { NavigationError } from './app/navigation/page-stack'
import { initStorage, onStorageFull } from './app/storage'
import { showModal, showToast } from './app/ui'
import AppRoot from './components/app-root.vue'
import './app/global.css'

let storageFullShown = false
function reportStorageFull(error: unknown): void {
  console.error('存储写入失败', error)
  if (storageFullShown) return
  storageFullShown = true
  void showModal({
    title: '存储空间不足',
    content: '本地存储已满，最新数据暂时只保存在内存中，关闭程序后可能丢失。登录后训练记录会同步到服务器。',
    showCancel: false,
  })
}

const unknownPage = () => showToast({ title: '页面不存在', icon: 'none' })

function openInitialPage(): void {
  const route = location.hash.replace(/^#/, '') || '/'
  try {
    pages.relaunch(route)
  } catch (error) {
    if (!(error instanceof NavigationError)) throw error
    pages.relaunch('/')
    unknownPage()
  }
}

async function start(): Promise<void> {
  await initStorage()
  onStorageFull(reportStorageFull)
  followBrowserHistory(unknownPage)
  openInitialPage()
  const options = addressOptions(location.href)
  app.onLaunch(options)
  app.onShow(options)
  createApp(AppRoot).mount('#app')
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') {
      pages.setForeground(false)
      app.onHide()
    } else {
      app.onShow(addressOptions(location.href))
      pages.setForeground(true)
    }
  })
  window.addEventListener('pagehide', () => app.flushPendingUploads())
}

void start()
