#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the release build, then the build with
# address and undefined-behaviour sanitizers, then the clang build. GLIMRA_PRESETS="release" runs
# one of them only.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
jobs=$(nproc)
for preset in ${GLIMRA_PRESETS:-release asan clang}; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
