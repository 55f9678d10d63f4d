#!/usr/bin/env bash
# One command on a fresh Debian 12 machine: installs what is needed and builds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
