// The chart page's route for a training window of `months` ending a few days ago.
const ymd = (d) => `${d.getFullYear()}${String(d.getMonth() + 1).padStart(2, '0')}${String(d.getDate()).padStart(2, '0')}`

export function trainingRoute(months) {
  const end = new Date()
  end.setDate(end.getDate() - 3)
  const start = new Date(end)
  start.setMonth(start.getMonth() - months)
  return `/pages/chart/portrait?stockCode=000001.SZ&stockName=${encodeURIComponent('平安银行')}&startDate=${ymd(start)}&endDate=${ymd(end)}`
}
