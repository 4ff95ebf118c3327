import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'
import { cpSync, existsSync } from 'node:fs'
import { resolve } from 'node:path'
import { chunkGroupName, pageName } from './tools/chunk-names'

// Images and icons keep their plain names under static/, beside the hashed chunks.
function copyStaticFolder() {
  let outDir = 'dist'
  return {
    name: 'copy-static-folder',
    apply: 'build' as const,
    configResolved(config: { build: { outDir: string } }) {
      outDir = resolve(import.meta.dirname, config.build.outDir)
    },
    closeBundle() {
      const from = resolve(import.meta.dirname, 'static')
      if (existsSync(from)) cpSync(from, resolve(outDir, 'static'), { recursive: true })
    },
  }
}

export default defineConfig({
  base: '/webapp/',
  // Absolute image addresses point at the static folder, served as it is.
  plugins: [vue({ template: { transformAssetUrls: { includeAbsolute: false } } }), copyStaticFolder()],
  publicDir: false,
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'static',
    chunkSizeWarningLimit: 1200,
    rollupOptions: {
      output: {
        entryFileNames: 'static/js/[name].[hash].js',
        chunkFileNames: (chunk) => {
          if (chunk.name === 'echarts') return 'static/lib/echarts.[hash].js'
          const page = chunk.facadeModuleId ? pageName(chunk.facadeModuleId) : null
          return `static/js/${page ?? '[name]'}.[hash].js`
        },
        assetFileNames: 'static/[name].[hash][extname]',
        codeSplitting: {
          // A group holds just its own modules; their dependencies go where their own owners say.
          includeDependenciesRecursively: false,
          groups: [{ name: (id, ctx) => chunkGroupName(id, (m) => ctx.getModuleInfo(m)) }],
        },
      },
    },
  },
  test: {
    include: ['tests/**/*.test.ts'],
    environment: 'node',
  },
})
