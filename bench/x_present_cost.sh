#!/usr/bin/env bash
# What a present costs the X server, per piece, per pixel and per present (bench_x_present),
# on an Xvfb 1024x768 of its own, the variants interleaved in random order over the runs.
# Usage: bench/x_present_cost.sh [runs (3)]   QV_BENCH_BIN=path of bench_x_present
# The server's figures move with the machine's load: compare medians, and the variants only
# with each other.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/xvfb.sh
runs="${1:-3}"
bin="${QV_BENCH_BIN:-build-bench/bench_x_present}"
if [ -z "${QV_BENCH_BIN:-}" ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON >/dev/null
  cmake --build build-bench -j8 --target bench_x_present >/dev/null
fi
unset DISPLAY
start_own_xvfb
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
QV_SERVER_PID="$xvfb_pid" "$bin" --benchmark_repetitions="$runs" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_counters_tabular=true 2>&1 | grep -v '_mean\|_stddev\|_cv'
