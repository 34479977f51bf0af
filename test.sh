#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the release build, then the build with
# address and undefined-behaviour sanitizers, then the clang build. GLIMRA_PRESETS="release" runs
# one of them only.
#
# Each preset's tests run while the next preset builds: the suite spends much of its time waiting
# on programs it runs (a five-minute memory watch among them), and the build fills the cores
# meanwhile. A preset's test output is printed whole once its tests end.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
jobs=$(nproc)
read -r -a presets <<<"${GLIMRA_PRESETS:-release asan clang}"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

failed=0
testing="" # the preset whose tests run in the background, and their process
tester=""
finish_tests() {
  [ -n "$tester" ] || return 0
  local status=0
  wait "$tester" || status=$?
  echo "== $testing: tests"
  cat "$logs/$testing.log"
  [ "$status" -eq 0 ] || failed=1
  tester=""
  testing=""
}

for preset in "${presets[@]}"; do
  echo "== $preset: build"
  cmake --preset "$preset" >/dev/null
  # While tests of the previous preset run, the build leaves them a share of the cores.
  build_jobs=$jobs
  [ -z "$tester" ] || build_jobs=$(( jobs > 4 ? jobs - jobs / 3 : jobs ))
  if ! cmake --build --preset "$preset" -j "$build_jobs"; then
    failed=1
    break
  fi
  finish_tests
  ctest --preset "$preset" -j "$jobs" >"$logs/$preset.log" 2>&1 &
  tester=$!
  testing=$preset
done
finish_tests
exit "$failed"
