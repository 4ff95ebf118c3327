import { createApp } from 'vue'
import StartPage from './pages/start-page.vue'
import './app/global.css'

createApp(StartPage).mount('#app')
