#!/usr/bin/env bash
# Builds the runner and plays the scripted headless session against the
# stand-in game server. Extra arguments go to the runner.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target dravolune-run
exec build/release/app/dravolune-run "$@"
