#!/usr/bin/env bash
# Measures the processor use of an idle window that ticks every 30 ms (must stay under 3% of
# one core). Runs under Xvfb when there is no display. Usage: bench/idle_cpu.sh [seconds] [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-10}"
build="${2:-build-bench}"
if [ ! -x "$build/bench_window" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target bench_window >/dev/null
fi
run() { "$build/bench_window" --idle-seconds="$secs"; }
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  out="$(xvfb-run -a -s "-screen 0 1024x768x24" "$build/bench_window" --idle-seconds="$secs")"
else
  out="$(run)"
fi
echo "$out"
pct="$(echo "$out" | sed -n 's/.*: \([0-9.]*\)% of one core.*/\1/p')"
if awk -v p="$pct" 'BEGIN { exit !(p < 3.0) }'; then
  echo "OK: under 3% of one core"
else
  echo "TOO BUSY: ${pct}% of one core (limit 3%)"
  exit 1
fi
