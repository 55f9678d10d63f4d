#!/usr/bin/env bash
# One command on a fresh Debian 12 machine: installs what the program, the
# libraries and the simulators need, builds them (no tests, no benchmarks:
# scripts/run-tests.sh adds those), and starts the program in local mode on
# the simulated microscope. It runs until the program is closed and ends
# with the program's exit status.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
ZH_CMAKE_ARGS="-DZH_BUILD_TESTS=OFF -DZH_BUILD_BENCH=OFF ${ZH_CMAKE_ARGS:-}" "$top/scripts/build.sh"
# Then the program on the simulated microscope (until the program exits).
exec "$top/scripts/run-program.sh" "$@"
