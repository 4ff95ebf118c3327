#!/usr/bin/env bash
# Prints the service's figures: "stock.php" throughput and latency under wrk, sustained record
# appends, database size per 1,000 records, and import speed on the real data (when present).
# Loopback only; every server it starts is stopped again. Figures only: it never fails a build.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build-bench}
seconds=${BENCH_SECONDS:-10}
data=../shared/data/a-share-daily

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target chengyue-service service-bench-append >/dev/null || exit 0
if ! command -v wrk >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y -qq wrk >/dev/null || echo "bench: wrk could not be installed"
fi

service=$build/service/chengyue-service
work=$(mktemp -d)
service_pid=""
port=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_service() {
  local database=$1
  shift
  rm -f "$work/port"
  "$service" serve --database "$database" --listen 127.0.0.1:0 --port-file "$work/port" "$@" \
    >"$work/service.log" 2>&1 &
  service_pid=$!
  for _ in $(seq 1 600); do
    [ -f "$work/port" ] && break
    sleep 0.1
  done
  port=$(cat "$work/port")
}

stop_service() {
  kill -TERM "$service_pid" && wait "$service_pid"
  service_pid=""
}

file_size() { stat -c %s "$1"; }

echo "== import speed (real daily files)"
if [ -d "$data" ]; then
  "$service" import --database "$work/real.db" "$data" 2>&1 | tail -1
  echo "database: $(( $(file_size "$work/real.db") / 1024 / 1024 )) MiB"
else
  echo "skipped: $data not found"
fi

echo "== stock.php, one-year window (2025), wrk -t2 -c16 on loopback"
start_service "$work/demo.db"
url="http://127.0.0.1:$port/stock.php?code=000001.SZ&start_date=20250101&end_date=20251231"
if command -v wrk >/dev/null; then
  wrk -t2 -c16 -d"${seconds}s" --latency "$url" | grep -E "Requests/sec|^ +50%|^ +99%|requests in"
fi
stop_service

echo "== new_allResults.php append, 4 connections"
start_service "$work/records.db" --no-demo
stop_service
before=$(file_size "$work/records.db")
start_service "$work/records.db" --no-demo
"$build/service/bench/service-bench-append" "$port" "$seconds" 4 | tee "$work/append.txt" | grep appends:
stop_service
after=$(file_size "$work/records.db")
records=$(sed -n 's/^appended_records=//p' "$work/append.txt")
if [ "${records:-0}" -gt 0 ]; then
  echo "database size per 1,000 result records: $(( (after - before) * 1000 / records / 1024 )) KiB"
fi
exit 0
