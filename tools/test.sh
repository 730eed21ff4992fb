#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer (warnings are errors), runs every test
# in that one build, then runs each fuzz target for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/check-format.sh

jobs=$(nproc)
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs" --timeout 600

# The browser build (optimised, no sanitizers) and its checks in headless Chromium.
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
bash tests/web/run.sh build/web build/debug/bin/toyworkshop

if [ -f tests/fuzz/CMakeLists.txt ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs" --target fuzz_targets
  bash tests/fuzz/run.sh build/fuzz "${FUZZ_SECONDS:-10}"
fi
