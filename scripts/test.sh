#!/usr/bin/env bash
# Runs every test under ASan+UBSan, then the threaded tests again under TSan,
# then every fuzz target over its corpus and for a few seconds of new inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan
scripts/fuzz.sh --all 5
