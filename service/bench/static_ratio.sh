#!/usr/bin/env bash
# "stock.php" and "search.php" side by side with nginx serving the very same answers as static
# files: requests per second, p99 latency and CPU time a request under wrk at 64 connections,
# the median of 3 runs each, and the service's share of nginx's rate (and of its CPU economy, the
# steadier figure when other work shares the machine). nginx and wrk come from Debian and are
# installed when missing. Loopback only; the nginx and the service it starts are stopped again. Figures only.
# SERVICE=path/to/chengyue-service measures that binary instead of building one.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build-bench}
seconds=${BENCH_SECONDS:-10}
runs=${BENCH_RUNS:-3}
connections=${BENCH_CONNECTIONS:-64}

service=${SERVICE:-}
if [ -z "$service" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j2 --target chengyue-service >/dev/null || exit 0
  service=$build/service/chengyue-service
fi
missing=()
command -v wrk >/dev/null || missing+=(wrk)
command -v curl >/dev/null || missing+=(curl)
[ -x /usr/sbin/nginx ] || missing+=(nginx)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
    { echo "bench: ${missing[*]} could not be installed"; exit 0; }
fi

work=$(mktemp -d)
chmod 755 "$work"  # nginx's workers run as an unprivileged user
service_pid=""
nginx_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A loopback port nothing answers on.
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 30000))
    (: </dev/tcp/127.0.0.1/$port) 2>/dev/null || { echo "$port"; return; }
  done
}

# A market big enough that a search scan costs what it would on the real universe.
"$service" serve --database "$work/market.db" --listen 127.0.0.1:0 --port-file "$work/port" \
  --demo-stocks 1200 --demo-from 20240101 >"$work/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 1 1200); do
  [ -f "$work/port" ] && break
  sleep 0.1
done
[ -f "$work/port" ] || { echo "bench: the service did not start"; exit 0; }
service_url="http://127.0.0.1:$(cat "$work/port")"

nginx_port=$(free_port)
mkdir -p "$work/static"
cat >"$work/nginx.conf" <<EOF
worker_processes 2;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/static;
    location / { types { } default_type "application/json; charset=utf-8"; }
  }
}
EOF
/usr/sbin/nginx -p "$work" -e "$work/nginx-error.log" -c "$work/nginx.conf" -g "daemon off;" &
nginx_pid=$!
sleep 0.5

# CPU time (clock ticks) the given processes have used so far.
cpu_ticks() {
  local pid total=0
  for pid in "$@"; do
    total=$((total + $(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)))
  done
  echo "$total"
}
ticks_per_second=$(getconf CLK_TCK)

# Prints "requests-per-second p99-in-ms cpu-microseconds-per-request" of one wrk run against
# URL $1 served by the processes $2...: on a machine shared with other work the rates swing,
# while the server's own CPU time per answer stays comparable.
measure() {
  local url=$1
  shift
  local before
  before=$(cpu_ticks "$@")
  wrk -t2 -c"$connections" -d"${seconds}s" --latency "$url" >"$work/wrk.txt"
  local used=$(($(cpu_ticks "$@") - before))
  awk -v used="$used" -v tps="$ticks_per_second" '
    /requests in/ { count = $1 }
    /Requests\/sec/ { rate = $2 }
    /^ +99%/ { v = $2; unit = v; sub(/[0-9.]+/, "", unit); sub(/[a-z]+$/, "", v)
               p99 = unit == "us" ? v / 1000 : unit == "s" ? v * 1000 : v }
    END { printf "%.0f %.2f %.1f\n", rate, p99, count ? used / tps * 1e6 / count : 0 }' "$work/wrk.txt"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# compare NAME PATH: the service's answer at PATH, and the same bytes from nginx.
compare() {
  local name=$1 path=$2
  curl -sf "$service_url/$path" -o "$work/static/$name.json" || { echo "$name: no answer"; return; }
  echo "== $name ($(wc -c <"$work/static/$name.json") bytes), wrk -t2 -c$connections," \
    "${seconds} s, median of $runs"
  local static_url="http://127.0.0.1:$nginx_port/$name.json" service_path="$service_url/$path"
  wrk -t2 -c"$connections" -d2s "$static_url" >/dev/null
  wrk -t2 -c"$connections" -d2s "$service_path" >/dev/null
  : >"$work/static.txt"
  : >"$work/service.txt"
  local nginx_pids
  nginx_pids=$(pgrep -P "$nginx_pid" | tr '\n' ' ')
  for _ in $(seq 1 "$runs"); do
    # shellcheck disable=SC2086
    measure "$static_url" "$nginx_pid" $nginx_pids >>"$work/static.txt"
    measure "$service_path" "$service_pid" >>"$work/service.txt"
  done
  local static_rate service_rate static_cpu service_cpu
  static_rate=$(cut -d' ' -f1 "$work/static.txt" | median)
  service_rate=$(cut -d' ' -f1 "$work/service.txt" | median)
  static_cpu=$(cut -d' ' -f3 "$work/static.txt" | median)
  service_cpu=$(cut -d' ' -f3 "$work/service.txt" | median)
  echo "nginx, static file: $static_rate req/s, p99 $(cut -d' ' -f2 "$work/static.txt" | median) ms," \
    "$static_cpu us CPU a request"
  echo "service:            $service_rate req/s, p99 $(cut -d' ' -f2 "$work/service.txt" | median) ms," \
    "$service_cpu us CPU a request"
  awk -v s="$service_rate" -v n="$static_rate" -v sc="$service_cpu" -v nc="$static_cpu" \
    'BEGIN { printf "ratio: %.2f, by CPU a request: %.2f\n", s / n, sc ? nc / sc : 0 }'
}

compare stock "stock.php?code=000001.SZ&start_date=20250101&end_date=20251231"
compare search "search.php?query=ZSYH"
exit 0
