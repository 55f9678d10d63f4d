#!/usr/bin/env bash
# Configures and builds everything (ninja, ccache) into build/ or $ZH_BUILD_DIR.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZH_BUILD_DIR:-$top/build}
# An installed runtime named by ONNXRUNTIME_ROOT is preferred over the fetched one.
ort=${ONNXRUNTIME_ROOT:-$("$top/scripts/fetch-onnxruntime.sh")}
cmake -S "$top" -B "$build" -G Ninja -DONNXRUNTIME_ROOT="$ort" ${ZH_CMAKE_ARGS:-}
cmake --build "$build" --parallel "${ZH_JOBS:-$(nproc)}"
