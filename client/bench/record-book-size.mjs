// Size of a full record book (3,000 results with typical trades) as the client stores it.
// Usage: node bench/record-book-size.mjs
const goals = [
  { title: '绝对收益', name: 'totalReturnRate', value: 5 },
  { title: '最大回撤', name: 'maxDrawdown', value: 5 },
  { title: '交易胜率', name: 'winRate', value: 60 },
  { title: '盈亏比', name: 'profitLossRatio', value: 2 },
]

function trade(day, i) {
  const buy = i % 2 === 0
  return {
    date: `2024${String(1 + (day % 12)).padStart(2, '0')}${String(1 + (i % 28)).padStart(2, '0')}`,
    price: 10 + (i % 7) * 0.37,
    shares: 4800 + i * 100,
    action: buy ? '买入' : '卖出',
    ...(buy ? {} : { lastprice: 10.12 }),
    ratio: buy ? 0.5 : 1,
  }
}

function result(n) {
  return {
    selectedTargets: goals,
    session_id: `${1_700_000_000 + n}-${(n * 7919).toString(36).padStart(5, '0').slice(-5)}`,
    openid: 'u_8f3a2c9d1e7b4a6f',
    newstartDate: '20230708',
    startDate: '20240105',
    endDate: '20240705',
    stockName: '平安银行',
    stockCode: '000001.SZ',
    totalReturnRate: '12.34',
    netAssetValue: 112340.5,
    totalInvestment: 100000,
    winRate: '66.67',
    profitLossRatio: '2.35',
    tradeCount: 10,
    trainingDays: 120,
    maxDrawdown: '4.56',
    priceChange: '8.90',
    priceAmplitude: '23.45',
    transactions: Array.from({ length: 10 }, (_, i) => trade(n, i)),
  }
}

const book = {}
for (let n = 0; n < 3000; n++) {
  const day = `2025${String(1 + (n % 12)).padStart(2, '0')}${String(1 + (n % 28)).padStart(2, '0')}`
  ;(book[day] ??= []).push(result(n))
}
const text = JSON.stringify(book)
const bytes = Buffer.byteLength(text)
console.log(`3,000 results with 10 trades each: ${text.length} characters, ${bytes} bytes UTF-8`)
console.log(`as localStorage counts it (UTF-16): ${(text.length * 2 / 1048576).toFixed(2)} MiB of a 5 MiB origin quota`)
