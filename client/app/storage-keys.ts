// Keys whose values can grow to megabytes: they live in IndexedDB, every other key in localStorage.
export const LARGE_KEYS: ReadonlySet<string> = new Set([
  'allResults',
  'uploadQueue',
  'selectedData',
  'newData',
  'originalDailyData',
  'currentOption',
  'newMPdata',
  'stockList',
])
