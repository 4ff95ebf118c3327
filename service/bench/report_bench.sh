#!/usr/bin/env bash
# Prints how long the service takes to write a single-run and a 200-run period report, and the
# size of their PDFs. Starts and stops its own service. Figures only: it never fails a build.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target chengyue-service service-bench-report >/dev/null || exit 0
"$build/service/bench/service-bench-report" || true
