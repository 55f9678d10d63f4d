#!/usr/bin/env bash
# fuzz-http.sh [RUNS]: builds the HTTP request fuzzer with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in a tree of its own
# ($ZH_FUZZ_BUILD_DIR, default build-fuzz/) and feeds it RUNS inputs
# (default 1,000,000) from the seed corpus on. Any finding fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-1000000}
tree=${ZH_FUZZ_BUILD_DIR:-$top/build-fuzz}
ort=${ONNXRUNTIME_ROOT:-$("$top/scripts/fetch-onnxruntime.sh")}
mkdir -p "$tree"
if [ ! -f "$tree/build.ninja" ]; then
  cmake -S "$top" -B "$tree" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZH_FUZZ=ON -DZH_BUILD_BENCH=OFF \
    -DONNXRUNTIME_ROOT="$ort" > "$tree/configure.log" 2>&1 || { cat "$tree/configure.log"; exit 1; }
fi
cmake --build "$tree" --target http_request_fuzzer > "$tree/build.log" 2>&1 || { tail -50 "$tree/build.log"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top"/tests/fuzz/http/corpus/* "$work/"
cd "$work"
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=0 \
  "$tree/bin/http_request_fuzzer" -runs="$runs" -max_len=4096 -seed=1 \
  -artifact_prefix="$work/" "$work" 2>&1 | tail -5
echo "fuzzed $runs inputs without a finding"
