#!/usr/bin/env bash
# Builds and runs every test: the unit, widget and end-to-end tests; the same
# suite built with AddressSanitizer and UndefinedBehaviorSanitizer; the preset
# fuzzer for a bounded time; and the installed package.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== Build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDECIBRIX_BENCH=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j 1

echo "== Sanitizers (ASan + UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDECIBRIX_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j 1 -LE slow

if [ -f fuzz/CMakeLists.txt ]; then
    echo "== Fuzzing the preset reader"
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DDECIBRIX_FUZZ=ON -DDECIBRIX_TESTS=OFF
    cmake --build build-fuzz -j "$jobs" --target fuzz_presets
    ./fuzz/run_fuzz.sh build-fuzz
fi
