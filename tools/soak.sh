#!/usr/bin/env bash
# Builds the soak programs in build-soak/ and runs them; each prints its figures and a
# PASS or FAIL line, and the script fails if any fails. Loopback and ptys only.
#   tools/soak.sh            every soak at full size (about 7 minutes)
#   tools/soak.sh quick      every soak scaled down (under 2 minutes)
#   tools/soak.sh NAME...    some of them at full size: serial tcp udp vanish
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-soak"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIMOR_BUILD_TESTS=OFF \
    -DTALVIMOR_BUILD_BENCH=OFF -DTALVIMOR_BUILD_SOAK=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target soak_serial soak_tcp soak_udp soak_vanish >/dev/null
export QT_QPA_PLATFORM=offscreen

quick=0
names=("$@")
if [ "${#names[@]}" -eq 0 ]; then
    names=(vanish tcp udp serial)
elif [ "${names[0]}" = "quick" ]; then
    quick=1
    names=(vanish tcp udp serial)
fi

# Each run is bounded: the programs stop themselves, and `timeout` stops a hung one.
run() {
    local limit=$1
    shift
    echo "== $*"
    timeout --kill-after=10 "$limit" "$build/tools/soak/$@" 2>&1 | grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR
    return "${PIPESTATUS[0]}"
}

failed=0
for name in "${names[@]}"; do
    case "$name:$quick" in
    vanish:*) run 120 soak_vanish 10 || failed=1 ;;
    tcp:0) run 600 soak_tcp 20000 || failed=1 ;;
    tcp:1) run 120 soak_tcp 2000 || failed=1 ;;
    udp:0)
        run 600 soak_udp 1000000 || failed=1
        run 600 soak_udp 50000 shown || failed=1
        ;;
    udp:1) run 120 soak_udp 100000 || failed=1 ;;
    serial:0) run 3700 soak_serial 1024 3600 || failed=1 ;;
    serial:1) run 300 soak_serial 150 240 || failed=1 ;;
    *)
        echo "unknown soak: $name" >&2
        exit 2
        ;;
    esac
done
if [ "$failed" -eq 0 ]; then
    echo "soak: all passed"
else
    echo "soak: FAILED"
fi
exit "$failed"
