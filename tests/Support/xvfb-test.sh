#!/bin/sh
# Runs a test binary (with its arguments) on a virtual X server of its own.
# - The display search starts at a number of this run's own (-n before -a: xvfb-run searches when
#   it reads -a), so builds tested side by side do not race for one display.
# - -noreset: by default the server resets whenever its last client leaves, and a test that closes
#   its window and connection would let the next one connect during the reset and be refused.
# - xvfb-run starts the test only once the server has signalled that it takes connections.
# - GLIMRA_XVFB_SCREEN gives the screen another size and depth (1024x768x24 by default).
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: skipping the X window run"
  exit 77
fi
exec xvfb-run -n $(( 100 + $$ % 800 )) -a -s "-screen 0 ${GLIMRA_XVFB_SCREEN:-1024x768x24} -noreset" "$@"
