#!/usr/bin/env bash
# Starts the real shell on an X server (run under xvfb-run), waits for its window and for the
# client's start page to paint, checks the window's size and saves a screenshot.
# Usage: window_test.sh <shell executable> <artifact folder>
set -euo pipefail
shell_exe=$1
artifacts=$2
mkdir -p "$artifacts"
home=$(mktemp -d)
export XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config
"$shell_exe" >"$home/shell.log" 2>&1 &
pid=$!
cleanup() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$home"; }
trap cleanup EXIT

fail() { echo "window test: $*" >&2; cat "$home/shell.log" >&2; exit 1; }

window=""
for _ in $(seq 1 60); do
  window=$(xwininfo -root -tree | grep '"澄岳训练营"' | awk '{print $1}' | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || fail "no window titled 澄岳训练营"

size=$(xwininfo -id "$window" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$size" = "1280x820" ] || fail "window is $size, expected 1280x820 on a 1920x1080 screen"

# The client's stored state must live in the per-user data folder, so that it outlives the process.
stored_state() {
  find "$XDG_DATA_HOME/chengyue-trainer/webview" -path '*indexeddb*http_127.0.0.1_188*' -name 'IndexedDB.sqlite3' 2>/dev/null | head -1
}

# Pixels that differ from the home page's screenshot (a little fuzz for anti-aliasing).
differs_from_home() {
  import -window "$window" "$home/now.png" 2>/dev/null || { echo 999999; return; }
  local count
  count=$(compare -metric AE -fuzz 5% "$home/home.png" "$home/now.png" null: 2>&1 || true)
  echo "${count%% *}" | awk '{print int($1)}'
}
wait_until() {  # wait_until <"home"|"away"> <what>
  for _ in $(seq 1 40); do
    local d; d=$(differs_from_home)
    if [ "$1" = home ] && [ "$d" -lt 2000 ]; then return 0; fi
    if [ "$1" = away ] && [ "$d" -ge 20000 ]; then return 0; fi
    sleep 0.5
  done
  cp "$home/now.png" "$artifacts/shell-window-back.png" 2>/dev/null || true
  fail "$2"
}

# The mouse's back button and Alt+Left go back one page, as in a browser.
check_back_inputs() {
  sleep 2
  import -window "$window" "$home/home.png"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  for input in "key alt+Left" "click 8"; do
    xdotool mousemove --window "$window" 970 340 click 1  # the 精选训练 card
    wait_until away "a tap on 精选训练 opened no page"
    xdotool mousemove --window "$window" 640 600
    xdotool $input
    wait_until home "$input did not go back to the home page"
    echo "window test: $input went back one page"
  done
}

# The page is blank until the client's script has run and rendered.
for _ in $(seq 1 60); do
  import -window "$window" "$home/shot.png" 2>/dev/null || true
  spread=$(convert "$home/shot.png" -colorspace Gray -format '%[fx:standard_deviation]' info: 2>/dev/null || echo 0)
  if awk -v s="$spread" 'BEGIN{exit !(s > 0.02)}'; then
    cp "$home/shot.png" "$artifacts/shell-window.png"
    echo "window test: window $window $size painted (spread $spread)"
    for _ in $(seq 1 20); do [ -n "$(stored_state)" ] && break; sleep 0.5; done
    [ -n "$(stored_state)" ] || fail "the web view keeps no storage under \$XDG_DATA_HOME/chengyue-trainer"
    echo "window test: client storage at $(stored_state)"
    check_back_inputs
    exit 0
  fi
  sleep 0.5
done
fail "the start page never painted"
