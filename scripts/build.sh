#!/usr/bin/env bash
# Builds the shell (with the client embedded) and the service into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
"scripts/setup.sh"
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2
