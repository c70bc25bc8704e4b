#!/usr/bin/env bash
# Installs what Talvimor needs, builds it and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/install-deps.sh"
# The test command shares build/: every option is given here and there, so that neither
# inherits the other's choices from the cache.
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIMOR_BUILD_TESTS=OFF \
    -DTALVIMOR_BUILD_BENCH=OFF -DTALVIMOR_BUILD_SOAK=OFF -DTALVIMOR_BUILD_FUZZ=OFF -DTALVIMOR_SANITIZE=OFF
cmake --build "$top/build" -j"$(nproc)"
exec "$top/build/app/Talvimor"
