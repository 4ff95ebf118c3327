#!/bin/sh
# chengyue-serve's command line: help and bad options end at once, with a clear message.
# Usage: serve_cli_test.sh <chengyue-serve>
serve=$1
failed=0
check() {  # expected-status expected-text args...
  status=$1 text=$2
  shift 2
  output=$(timeout 10 "$serve" "$@" 2>&1)
  actual=$?
  if [ "$actual" -ne "$status" ] || ! printf '%s' "$output" | grep -qF -- "$text"; then
    echo "FAIL: chengyue-serve $*: status $actual (want $status), output:"
    printf '%s\n' "$output"
    failed=1
  fi
}
check 0 "Usage: chengyue-serve" --help
check 0 "Usage: chengyue-serve" -h
check 2 "unknown option --bogus" --bogus
check 2 "unknown option extra" --port 0 extra
check 2 "--port needs a value" --port
check 2 "not a port: 70000" --port 70000
check 2 "not a port: 8x" --port 8x
exit $failed
