#!/usr/bin/env bash
# The service and the shell's loopback server under a crowd of idle connections at a low
# open-file limit: are ordinary requests from another client still answered, how much CPU the
# server burns, how many log lines it writes. Loopback only; stops everything it starts.
# Usage: service/bench/idle_flood.sh [build folder]   (BENCH_SECONDS, FLOOD_CONNECTIONS, FD_LIMIT)
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
seconds=${BENCH_SECONDS:-20}
connections=${FLOOD_CONNECTIONS:-1100}
fd_limit=${FD_LIMIT:-1024}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }

wait_for_file() {
  for _ in $(seq 1 300); do [ -s "$1" ] && return 0; sleep 0.1; done
  return 1
}

# Prints: probes answered / sent, CPU %, log lines. $1 name, $2 pid, $3 port, $4 log file.
measure() {
  local name=$1 pid=$2 port=$3 log=$4
  local lines_before ticks_before answered=0 sent=0
  (
    ulimit -n $((connections + 64))
    fds=()
    for _ in $(seq 1 "$connections"); do
      exec {fd}<>"/dev/tcp/127.0.0.1/$port" || break
      fds+=("$fd")
    done
    sleep $((seconds + 5))
  ) &
  local flood=$!
  pids+=("$flood")
  sleep 2  # the crowd connects
  lines_before=$(wc -l <"$log")
  ticks_before=$(cpu_ticks "$pid")
  local start=$SECONDS
  while [ $((SECONDS - start)) -lt "$seconds" ]; do
    sent=$((sent + 1))
    curl -s -o /dev/null --max-time 2 "http://127.0.0.1:$port/index.html" -w '%{http_code}' |
      grep -qE '^(200|404)$' && answered=$((answered + 1))
    sleep 0.5
  done
  local elapsed=$((SECONDS - start))
  local ticks=$(($(cpu_ticks "$pid") - ticks_before))
  local hz
  hz=$(getconf CLK_TCK)
  local lines=$(($(wc -l <"$log") - lines_before))
  printf '%-8s probes answered %3d/%-3d  CPU %5.1f %%  log lines %9d  (%d s, %d bytes of log)\n' \
    "$name" "$answered" "$sent" "$(awk -v t="$ticks" -v h="$hz" -v s="$elapsed" 'BEGIN{print 100*t/h/s}')" \
    "$lines" "$elapsed" "$(stat -c %s "$log")"
  kill "$flood" 2>/dev/null
  wait "$flood" 2>/dev/null
}

echo "== $connections idle connections, servers at ulimit -n $fd_limit, ${seconds} s, one probe per 0.5 s"
(ulimit -n "$fd_limit" && exec "$build/service/chengyue-service" serve --database "$work/service.db" \
  --listen 127.0.0.1:0 --port-file "$work/port" --no-demo) >"$work/service.log" 2>&1 &
service_pid=$!
pids+=("$service_pid")
if wait_for_file "$work/port"; then
  measure service "$service_pid" "$(cat "$work/port")" "$work/service.log"
else
  echo "service did not start"
fi
kill "$service_pid" 2>/dev/null

(ulimit -n "$fd_limit" && exec "$build/shell/chengyue-serve" --port 0 --save-dir "$work") \
  >"$work/shell.out" 2>"$work/shell.log" &
shell_pid=$!
pids+=("$shell_pid")
if wait_for_file "$work/shell.out"; then
  measure shell "$shell_pid" "$(awk '/^listening/{print $2}' "$work/shell.out")" "$work/shell.log"
else
  echo "shell server did not start"
fi
exit 0
