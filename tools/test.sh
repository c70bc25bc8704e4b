#!/usr/bin/env bash
# Installs what Talvimor needs, builds it with its tests and runs the whole suite.
#   tools/test.sh              the suite
#   tools/test.sh --sanitize   the suite again, built with AddressSanitizer and UBSan in build-asan/
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$top/tools/install-deps.sh"

if [ "${1:-}" = "--sanitize" ]; then
    build="$top/build-asan"
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTALVIMOR_BUILD_TESTS=ON -DTALVIMOR_BUILD_BENCH=OFF \
        -DTALVIMOR_BUILD_SOAK=OFF -DTALVIMOR_BUILD_FUZZ=OFF -DTALVIMOR_SANITIZE=ON
    # Qt is built without frame pointers: only the slow unwinder sees far enough up a
    # leak's stack for the suppressions to tell Qt's own one-time allocations apart.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:fast_unwind_on_malloc=0:malloc_context_size=10"
    export LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
else
    build="$top/build"
    # build/ is shared with the run command, which leaves the tests out: every option is
    # given here, so that whatever the cache holds the whole suite is built.
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIMOR_BUILD_TESTS=ON \
        -DTALVIMOR_BUILD_BENCH=ON -DTALVIMOR_BUILD_SOAK=OFF -DTALVIMOR_BUILD_FUZZ=OFF -DTALVIMOR_SANITIZE=OFF
fi
cmake --build "$build" -j"$jobs"
cd "$build"
# A run that finds no tests fails rather than passing with nothing run.
QT_QPA_PLATFORM=offscreen ctest -j"$jobs" --output-on-failure --no-tests=error
