#!/usr/bin/env bash
# Prints the race figures: 200 rooms of 6 players on "/race" (relayed frames per second, relay
# p50/p99, the service's peak RSS). Loopback only; the service it starts is stopped again.
# Figures only: it never fails a build.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
seconds=${BENCH_SECONDS:-20}
rooms=${BENCH_ROOMS:-200}
players=${BENCH_PLAYERS:-6}
rate=${BENCH_ROUNDS:-6}
cmake --build "$build" -j2 --target chengyue-service service-bench-race >/dev/null || exit 0
ulimit -n 8192 2>/dev/null

work=$(mktemp -d)
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$build/service/chengyue-service" serve --database "$work/race.db" --demo-stocks 20 --listen 127.0.0.1:0 \
  --port-file "$work/port" >"$work/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 1 600); do
  [ -s "$work/port" ] && break
  sleep 0.1
done
"$build/service/bench/service-bench-race" prepare "$work/race.db" "$rooms" "$players" "$work/plan"
echo "== /race: $rooms rooms x $players players, $rate relay rounds per room per second, ${seconds} s"
"$build/service/bench/service-bench-race" run "$(cat "$work/port")" "$work/plan" "$seconds" "$rate" "$service_pid"
