#!/usr/bin/env bash
# Sets up, builds and runs every test: C++ units and servers, the window under Xvfb, the client's
# units and its end-to-end tests in Chromium. Artifacts (screenshots) land in artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
mkdir -p artifacts

echo "== C++ tests and the window under Xvfb"
ctest --test-dir build --output-on-failure -j2

echo "== the record book's fuzz target, briefly, built with clang"
cmake -S service/fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz -j2
ctest --test-dir build/fuzz --output-on-failure

echo "== client unit tests"
(cd client && npx vitest run --reporter=dot)

echo "== client type check"
(cd client && npx vue-tsc --noEmit -p tsconfig.json)

echo "== end-to-end tests in Chromium"
(cd client && node --test --test-concurrency=1 tests/e2e/)

echo "== a training run in the real window under Xvfb"
(cd client && xvfb-run -a -s "-screen 0 1920x1080x24" node --test tests/window/)

echo "== the main flows in WebKitGTK (MiniBrowser through WebKitWebDriver) under Xvfb"
(cd client && xvfb-run -a -s "-screen 0 1920x1080x24" node --test tests/webkit/)
