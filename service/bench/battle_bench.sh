#!/usr/bin/env bash
# Prints the battle socket figures: PLAYERS players (default 2,000, so 1,000 battles) matched at
# once and chatting once a second for BENCH_SECONDS, against a service on a database of its own.
# Frames per second, relay p50/p99 and the service's resident memory. Figures only: it never
# fails a build. On a machine shared with other work the latencies say more about the machine.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
seconds=${BENCH_SECONDS:-20}
players=${PLAYERS:-2000}
cmake --build "$build" -j2 --target chengyue-service service-bench-battle >/dev/null || exit 0

work=$(mktemp -d)
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$build/service/bench/service-bench-battle" users "$work/battle.db" "$players" || exit 0
"$build/service/chengyue-service" serve --database "$work/battle.db" --demo-stocks 40 --listen 127.0.0.1:0 \
  --port-file "$work/port" --bot-wait 50 >"$work/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 1 1200); do
  [ -s "$work/port" ] && break
  sleep 0.1
done
echo "== $players players in $((players / 2)) battles, one chat frame a second each"
"$build/service/bench/service-bench-battle" run "$(cat "$work/port")" "$service_pid" "$players" "$seconds"
