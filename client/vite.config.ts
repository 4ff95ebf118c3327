import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'
import { cpSync, existsSync } from 'node:fs'
import { resolve } from 'node:path'

// Images and icons keep their plain names under static/, beside the hashed chunks.
function copyStaticFolder() {
  return {
    name: 'copy-static-folder',
    apply: 'build' as const,
    closeBundle() {
      const from = resolve(import.meta.dirname, 'static')
      if (existsSync(from)) cpSync(from, resolve(import.meta.dirname, 'dist/static'), { recursive: true })
    },
  }
}

export default defineConfig({
  base: '/webapp/',
  plugins: [vue(), copyStaticFolder()],
  publicDir: false,
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'static',
    chunkSizeWarningLimit: 1200,
    rollupOptions: {
      output: {
        entryFileNames: 'static/js/[name].[hash].js',
        chunkFileNames: 'static/js/[name].[hash].js',
        assetFileNames: 'static/[name].[hash][extname]',
      },
    },
  },
  test: {
    include: ['tests/**/*.test.ts'],
    environment: 'node',
  },
})
