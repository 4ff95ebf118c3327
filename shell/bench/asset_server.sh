#!/usr/bin/env bash
# Requests/s and latency of the shell's loopback server beside nginx (one worker) serving the
# same client build: a small file and the largest script. Prints a table; never fails on figures.
# Usage: shell/bench/asset_server.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
for tool in wrk nginx; do
  command -v "$tool" >/dev/null || { echo "installing $tool"; apt-get install -y -qq wrk nginx-light >/dev/null; }
done

dist=$build/shell/client-dist
small=index.html
largest=$(cd "$dist" && find static/js static/lib -name '*.js' -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2)
work=$(mktemp -d)
"$build/shell/chengyue-serve" --port 18960 >/dev/null &
serve_pid=$!
cat >"$work/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  include /etc/nginx/mime.types;
  server { listen 127.0.0.1:18961; root $(realpath "$dist"); add_header Cache-Control no-store; }
}
CONF
nginx -c "$work/nginx.conf" &
nginx_pid=$!
trap 'kill $serve_pid $nginx_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
sleep 1

run() {  # prints: requests/s p50 p99
  wrk -t1 -c4 -d5s --latency "$1" | awk '/Requests\/sec/{r=$2} / 50%/{p50=$2} / 99%/{p99=$2} END{print r, p50, p99}'
}
printf '%-28s %-8s %12s %10s %10s\n' file server 'requests/s' p50 p99
for file in "$small" "$largest"; do
  size=$(stat -c %s "$dist/$file")
  read -r r1 a1 b1 < <(run "http://127.0.0.1:18960/$file")
  read -r r2 a2 b2 < <(run "http://127.0.0.1:18961/$file")
  printf '%-28s %-8s %12s %10s %10s\n' "$(basename "$file") ($size B)" shell "$r1" "$a1" "$b1"
  printf '%-28s %-8s %12s %10s %10s\n' "" nginx "$r2" "$a2" "$b2"
  awk -v a="$r1" -v b="$r2" 'BEGIN{printf "%-28s ratio shell/nginx: %.2f\n", "", a/b}'
done
