#!/usr/bin/env bash
# Sets up, builds and starts the program: the local service first (unless one already answers
# on its address), then the desktop shell; the service started here stops when the shell exits.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh

service_host=127.0.0.1
service_port=8780
service_answers() { (exec 3<>"/dev/tcp/$service_host/$service_port") 2>/dev/null; }

service_pid=""
stop_service() {
  if [ -n "$service_pid" ]; then
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
}
trap stop_service EXIT

if ! service_answers; then
  # The first start fills an empty database with the demo market, which takes a few seconds.
  build/service/chengyue-service serve --listen "$service_host:$service_port" >>build/service.log 2>&1 &
  service_pid=$!
  for _ in $(seq 1 300); do
    service_answers && break
    kill -0 "$service_pid" 2>/dev/null || { echo "run: the service did not start, see build/service.log" >&2; exit 1; }
    sleep 0.2
  done
fi

build/shell/chengyue-trainer
