#!/usr/bin/env bash
# Peak memory (VmHWM) and thread count of the real program with every screen visited once: the
# game screen after the intro with a few shots, the menu, the options, the help, the top 10 and
# the demo, the music playing. Limits: peak memory under 45 MB, at most 4 threads.
# Starts its own Xvfb when there is no display; needs xdotool. Nothing of the real save folder
# is touched.
# Usage: bench/peak_memory.sh [build dir]     (QV_PROGRAM=<path> measures another build)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/xvfb.sh
build="${1:-build-bench}"
program="${QV_PROGRAM:-$build/qorvanet}"
if [ -z "${QV_PROGRAM:-}" ] && { [ ! -x "$program" ] || [ ! -d "$build/data" ]; }; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target qorvanet dataset >/dev/null
fi
command -v xdotool >/dev/null || { echo "xdotool not found" >&2; exit 2; }

xvfb_pid=""
pid=""
home="$(mktemp -d)"
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$home"
}
trap cleanup EXIT
start_own_xvfb

QV_HOME="$home" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$program" >/dev/null 2>&1 &
pid=$!

# Points of the 800 x 600 picture; in full screen the picture is scaled to the window.
window() { xdotool search --name '^Qorvanet$' | tail -n1; }
click() {
  local win WIDTH HEIGHT
  win="$(window)"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove --window "$win" "$(($1 * WIDTH / 800))" "$(($2 * HEIGHT / 600))" click 1
  sleep "${3:-1.5}"
}
escape() { xdotool key --window "$(window)" Escape; sleep 1.5; }
most_threads=0
report() {
  local t
  awk -v l="$1" '/VmHWM/ { h = $2 } /VmRSS/ { r = $2 } /Threads/ { t = $2 }
    END { printf "%-8s peak memory %.1f MB, now %.1f MB, %d threads\n", l, h / 1024, r / 1024, t }' "/proc/$pid/status"
  t="$(awk '/Threads/ { print $2 }' "/proc/$pid/status")"
  [ "$t" -gt "$most_threads" ] && most_threads="$t"
  return 0
}

sleep 9  # the intro closes after seven seconds and the music starts
report game
for x in 250 400 550; do click "$x" 200 0.9; done
report shots
click 698 86; report menu            # the panel's "Menu"
click 400 200; report options; escape
click 698 86; click 400 270; report help; escape
click 698 86; click 400 340; report top10; escape
click 698 86; click 400 130 6; report demo

status=0
peak="$(awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status")"
threads="$(awk '/Threads/ { print $2 }' "/proc/$pid/status")"
if awk -v v="$peak" 'BEGIN { exit !(v < 45) }'; then echo "OK: peak memory $peak MB (limit 45 MB)"
else echo "TOO MUCH: peak memory $peak MB (limit 45 MB)"; status=1; fi
if [ "$threads" -le 4 ]; then echo "OK: $threads threads (limit 4)"
else echo "TOO MANY: $threads threads (limit 4)"; status=1; fi
kill -TERM "$pid"
wait "$pid" && echo "closed normally" || echo "exit code $?"
pid=""
exit "$status"
