#!/usr/bin/env bash
# Prints the security probe's figures: a 60,000-deep record (refused, service alive), the
# service's peak resident memory after a 32 MB request without a token, and other clients'
# median latency while 8 clients guess passwords or sign up. Loopback only; the service it
# starts is stopped again. Figures only: it never fails a build. SERVICE=path measures another
# build of the service.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build-bench}
seconds=${BENCH_SECONDS:-5}
part=${1:-}  # deep, large or latency: one part only

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target chengyue-service service-bench-probe >/dev/null || exit 0

work=$(mktemp -d)
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"${SERVICE:-$build/service/chengyue-service}" serve --database "$work/probe.db" --listen 127.0.0.1:0 \
  --port-file "$work/port" --no-demo >"$work/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 1 600); do
  [ -f "$work/port" ] && break
  sleep 0.1
done
[ -f "$work/port" ] || { echo "probe: the service did not start"; exit 0; }
"$build/service/bench/service-bench-probe" "$(cat "$work/port")" "$service_pid" "$seconds" $part
exit 0
