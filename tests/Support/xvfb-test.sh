#!/bin/sh
# Runs a test binary on a virtual X server of its own. The display search starts at a number of this
# run's own, so builds tested side by side do not race for one display; -noreset keeps the server
# up between the test's connections, which would otherwise meet a server in the middle of a reset.
# xvfb-run waits for the server before it starts the test, and the test retries its first connect.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: skipping the X window run"
  exit 77
fi
exec xvfb-run -a -n $(( 100 + $$ % 800 )) -s '-screen 0 1024x768x24 -noreset' "$@"
