#!/usr/bin/env bash
# Runs every libFuzzer target for the given number of seconds each (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-60}"
ls fuzz/fuzz_*.cpp >/dev/null 2>&1 || { echo "no fuzz targets"; exit 0; }
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DQV_FUZZ=ON \
  -DQV_TESTS=OFF -DQV_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target $(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
for src in fuzz/fuzz_*.cpp; do
  name="$(basename "$src" .cpp)"
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/$name"
  [ -d "$seeds" ] || seeds=""
  echo "fuzzing $name for ${secs}s"
  ASAN_OPTIONS=detect_leaks=1 build-fuzz/"$name" -max_total_time="$secs" -rss_limit_mb=2048 \
    "$corpus" $seeds >"build-fuzz/$name.log" 2>&1 || { tail -40 "build-fuzz/$name.log"; exit 1; }
done
