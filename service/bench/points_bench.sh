#!/usr/bin/env bash
# Prints the points figures: sign-in (and balance) requests per second and p99 against a running
# service, and ledger appends per second and p99 on a fresh database. Loopback only; the service
# it starts is stopped again. Figures only: it never fails a build.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
seconds=${BENCH_SECONDS:-10}
cmake --build "$build" -j2 --target chengyue-service service-bench-points >/dev/null || exit 0

work=$(mktemp -d)
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$build/service/chengyue-service" serve --database "$work/points.db" --no-demo --listen 127.0.0.1:0 \
  --port-file "$work/port" >"$work/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 1 600); do
  [ -s "$work/port" ] && break
  sleep 0.1
done
echo "== signin.php + getsignstatus.php, 4 connections"
"$build/service/bench/service-bench-points" http "$(cat "$work/port")" "$seconds" 4
echo "== ledger appends, 4 threads"
"$build/service/bench/service-bench-points" ledger "$seconds" 4
