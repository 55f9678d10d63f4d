#!/usr/bin/env bash
# One command on a fresh Debian 12 machine: installs what is needed, builds,
# and starts the program in local mode on the simulated microscope.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
# Then the program on the simulated microscope (until the program exits).
"$top/scripts/run-program.sh"
