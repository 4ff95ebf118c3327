// Storage keys the results engine reads and writes.

export const KEYS = {
  results: 'results',
  allResults: 'allResults',
  uploadQueue: 'uploadQueue',
  selectedTargets: 'selectedTargets',
  userInfo: 'userInfo',
  user2Info: 'user2Info',
  user2Results: 'user2_results',
} as const
