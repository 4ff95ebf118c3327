#!/usr/bin/env bash
# Cold start of the real shell under Xvfb: process start to the start page's first paint
# (the first moment the window shows its final content). The first run starts on a fresh profile,
# the others on the profile it left, as a user's later starts do; median of those. Then the
# executable's size and the resident memory of the shell and its web processes.
# Usage: xvfb-run -a -s "-screen 0 1920x1080x24" shell/bench/cold_start.sh [build folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-7}
command -v xwd >/dev/null || apt-get install -y -qq x11-apps >/dev/null
exe=$build/shell/chengyue-trainer
times=()
home=$(mktemp -d)
for run in $(seq 0 "$runs"); do
  start=$(date +%s%N)
  XDG_DATA_HOME=$home/d XDG_CACHE_HOME=$home/c "$exe" >/dev/null 2>&1 &
  pid=$!
  frames=$home/frames
  : >"$frames"
  end=$((start + 6000000000))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    win=$(xwininfo -root -tree 2>/dev/null | grep '"澄岳训练营"' | awk '{print $1}' | head -1 || true)
    if [ -n "$win" ]; then
      hash=$(xwd -id "$win" -silent 2>/dev/null | tail -c +2000 | md5sum | cut -c1-12 || true)
      echo "$(date +%s%N) $hash" >>"$frames"
    fi
  done
  final=$(tail -1 "$frames" | cut -d' ' -f2)
  first=$(awk -v f="$final" '$2==f{print $1; exit}' "$frames")
  elapsed=$(( (first - start) / 1000000 ))
  if [ "$run" -eq 0 ]; then fresh=$elapsed; else times+=("$elapsed"); fi
  if [ "$run" -eq "$runs" ]; then
    rss_shell=$(awk '/VmRSS/{print $2}' /proc/$pid/status)
    rss_children=0
    for child in $(pgrep -P $pid || true); do
      rss_children=$((rss_children + $(awk '/VmRSS/{print $2}' /proc/$child/status)))
    done
  fi
  kill $pid; wait $pid 2>/dev/null || true
done
rm -rf "$home"
sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}')
echo "cold start to first paint on a fresh profile: $fresh ms"
echo "cold start to first paint on an existing profile (ms), $runs runs: $sorted-> median $median"
echo "executable: $(stat -c %s "$exe") bytes ($(strip -o /tmp/stripped-shell "$exe" && stat -c %s /tmp/stripped-shell) stripped)"
echo "resident memory after start: shell process ${rss_shell} KiB, its web processes ${rss_children} KiB"
