#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing (the tests' own
# packages too), builds everything with the tests and benchmarks, runs CTest.
# Extra arguments go to ctest (for example -R engine).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZH_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh" --tests
ZH_CMAKE_ARGS="-DZH_BUILD_TESTS=ON -DZH_BUILD_BENCH=ON ${ZH_CMAKE_ARGS:-}" "$top/scripts/build.sh"
cd "$build"
status=0
ctest --output-on-failure --timeout 600 -j "${ZH_TEST_JOBS:-$(nproc)}" "$@" || status=$?
if [ "$status" -ne 0 ]; then
    # Why each failed test failed, again at the end where a cut log shows it.
    python3 "$top/scripts/show-failures.py" Testing/Temporary/LastTest.log || true
fi
exit "$status"
