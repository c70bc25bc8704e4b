#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed number of runs
# from the committed seed corpus:  tools/fuzz.sh [runs]   (default 200000)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-200000}
build="$top/build-fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTALVIMOR_BUILD_FUZZ=ON -DTALVIMOR_BUILD_TESTS=OFF -DTALVIMOR_BUILD_BENCH=OFF -DTALVIMOR_BUILD_SOAK=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_hex fuzz_modbus fuzz_receivebuffer >/dev/null

# Longest input per target: a Modbus frame is at most 260 bytes; the buffer target
# needs room for several chunks beyond the 3000-byte limit.
declare -A max_len=([hex]=4096 [modbus]=600 [receivebuffer]=16384)
failed=0
for name in hex modbus receivebuffer; do
    work=$(mktemp -d)
    mkdir "$work/corpus"
    cp "$top/fuzz/corpus/$name/"* "$work/corpus/"
    echo "fuzz_$name: $runs runs"
    if "$build/fuzz/fuzz_$name" -runs="$runs" -max_len="${max_len[$name]}" -timeout=10 \
        -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1; then
        tail -n 1 "$work/log"
        rm -rf "$work"
    else
        tail -n 30 "$work/log"
        echo "fuzz_$name FAILED; the input is kept in $work"
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "fuzz: all targets passed"
exit "$failed"
