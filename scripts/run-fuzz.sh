#!/usr/bin/env bash
# Builds the random-input test of the engine with AddressSanitizer and
# UndefinedBehaviorSanitizer in a tree of its own and runs it.
#   scripts/run-fuzz.sh [inputs [seed]]     (150 inputs from seed 1 by default)
# The tree is $ZH_SANITIZE_BUILD_DIR (default build-sanitize/ in the checkout);
# only the engine and the test are built in it. A longer run: more inputs or
# other seeds, for example scripts/run-fuzz.sh 5000 7.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZH_SANITIZE_BUILD_DIR:-$top/build-sanitize}
inputs=${1:-150}
seed=${2:-1}
mkdir -p "$build"
ort=${ONNXRUNTIME_ROOT:-$("$top/scripts/fetch-onnxruntime.sh")}
cmake -S "$top" -B "$build" -G Ninja -DONNXRUNTIME_ROOT="$ort" -DZH_SANITIZE=ON -DZH_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target engine_fuzz --parallel "${ZH_JOBS:-$(nproc)}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ZH_NO_PRIORITY=1 OPENCV_FOR_THREADS_NUM=2 "$build/tests/bin/engine_fuzz" "$inputs" "$seed"
