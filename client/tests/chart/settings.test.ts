import { describe, expect, it } from 'vitest'
import { storage } from '../../app/storage'
import { defaultSettings, getSettings, migrateSettings } from '../../chart/settings'

describe('settings record', () => {
  it('reads three stored MA periods as the four with MA3 in front', () => {
    expect(migrateSettings({ ...defaultSettings(), maList: [5, 20, 60] }).maList).toEqual([3, 5, 20, 60])
  })

  it.each([[[3, 5, 20, 60]], [[5, 20]], [[5, '', 0, 10, 30]]])('keeps a MA list of %j', (maList) => {
    expect(migrateSettings({ ...defaultSettings(), maList }).maList).toEqual(maList)
  })

  it('fills a field that is missing or of the wrong kind with its default and keeps the rest', () => {
    const migrated = migrateSettings({ mode: '横屏', maList: [5, 10, 20, 30], macdList: 'x', openid: 'u1' })
    expect(migrated).toEqual({ ...defaultSettings(), mode: '横屏', maList: [5, 10, 20, 30], openid: 'u1' })
  })

  it('returns the default record without an openid when nothing is stored', () => {
    storage.remove('settings')
    expect(getSettings()).toEqual(defaultSettings())
    expect(getSettings()).not.toHaveProperty('openid')
  })

  it('returns the stored record migrated, without writing it', () => {
    storage.set('settings', { ...defaultSettings(), maList: [5, 20, 60] })
    expect(getSettings().maList).toEqual([3, 5, 20, 60])
    expect(storage.get('settings').maList).toEqual([5, 20, 60])
  })
})
