#!/usr/bin/env bash
# Processor use of the window, measured over the same seconds for the program and for the
# display server that draws it, and the program's peak memory, in three cases: a still window
# ticking every 30 ms, a screen animating one small clip (a ball), and one animating a few
# (balls and a jiggling label). Limits: the still window under 3% of one core; one animated
# clip under 2% with the display server's share added, and under 40 MB of peak memory.
# Starts its own Xvfb when there is no display (the display server's pid is then known; on an
# existing display it is looked up, or taken from QV_SERVER_PID).
# Usage: bench/idle_cpu.sh [seconds per case] [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-10}"
build="${2:-build-bench}"
if [ ! -x "$build/bench_window" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target bench_window >/dev/null
fi

xvfb_pid=""
cleanup() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT
server_pid="${QV_SERVER_PID:-}"
if [ -z "${DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  # Xvfb picks a free display number itself and writes it to the pipe.
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
  xvfb_pid=$!
  read -r -t 10 num <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$num"
  server_pid="$xvfb_pid"
elif [ -z "$server_pid" ] && [ -n "${DISPLAY:-}" ]; then
  # The X server of this display: a process named X, Xorg, Xvfb or Xwayland with the
  # display among its arguments.
  for cmd in /proc/[0-9]*/cmdline; do
    args="$(tr '\0' '\n' <"$cmd" 2>/dev/null || true)"
    case "$(basename "$(head -n1 <<<"$args")" 2>/dev/null)" in
      X | Xorg | Xvfb | Xwayland)
        if grep -qx -- "${DISPLAY%.*}" <<<"$args"; then
          server_pid="$(basename "$(dirname "$cmd")")"
          break
        fi ;;
    esac
  done
fi
[ -n "$server_pid" ] || echo "(display server not found: its share is not counted; set QV_SERVER_PID)"

status=0
run() { "$build/bench_window" "$@" --server-pid="${server_pid:-0}"; }
# The figure compared with a limit: the program's share, plus the server's when known.
share() { sed -n 's/.*together \([0-9.]*\)%.*/\1/p; t; s/.*: \([0-9.]*\)% of one core.*/\1/p' <<<"$1"; }
peak() { sed -n 's/.*peak memory \([0-9.]*\) MB.*/\1/p' <<<"$1"; }
check() {  # label value limit unit
  if awk -v v="$2" -v l="$3" 'BEGIN { exit !(v < l) }'; then
    echo "OK: $1 $2$4 (limit $3$4)"
  else
    echo "TOO MUCH: $1 $2$4 (limit $3$4)"
    status=1
  fi
}

out="$(run --idle-seconds="$secs")"
echo "$out"
check "still window" "$(share "$out")" 3 "%"
out="$(run --animate-seconds="$secs" --clips=1)"
echo "$out"
check "one animated clip" "$(share "$out")" 2 "%"
check "one animated clip, peak memory" "$(peak "$out")" 40 " MB"
out="$(run --animate-seconds="$secs" --clips=4)"
echo "$out"
exit "$status"
