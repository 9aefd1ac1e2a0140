#!/usr/bin/env bash
# Processor use of the window, measured over the same seconds for the program and for the
# display server that draws it, and the program's peak memory, in three cases: a still window
# ticking every 30 ms, a screen animating one small clip (a ball), and one animating a few
# (balls and a jiggling label). Limits: the still window under 3% of one core; one animated
# clip under 2% with the display server's share added, and under 40 MB of peak memory.
# Starts its own Xvfb when there is no display (the display server's pid is then known; on an
# existing display it is looked up, or taken from QV_SERVER_PID).
# Usage: bench/idle_cpu.sh [seconds per case] [build dir]
# With QV_PROGRAM=<path of the built qorvanet> it measures the real program instead: the game
# screen after the intro, the menu and the demo (the last two need xdotool to click), each
# beside the still window's limit. Nothing of the real save folder is touched.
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

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# Processor use of the program (and of the server) over the given seconds, in % of one core.
measure() {  # label seconds pid
  local hz p0 s0 p1 s1
  hz="$(getconf CLK_TCK)"
  p0="$(cpu_ticks "$3")"; s0="$(cpu_ticks "${server_pid:-0}")"
  sleep "$2"
  p1="$(cpu_ticks "$3")"; s1="$(cpu_ticks "${server_pid:-0}")"
  awk -v l="$1" -v p="$((p1 - p0))" -v s="$((s1 - s0))" -v t="$2" -v hz="$hz" -v rss="$(awk '/VmHWM/ { print $2 }' "/proc/$3/status")" \
    'BEGIN { printf "%s: program %.2f%% of one core, display server %.2f%%, together %.2f%%, peak memory %.1f MB\n", l, 100 * p / (t * hz), 100 * s / (t * hz), 100 * (p + s) / (t * hz), rss / 1024 }'
}

if [ -n "${QV_PROGRAM:-}" ]; then
  home="$(mktemp -d)"
  QV_HOME="$home" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$QV_PROGRAM" >/dev/null 2>&1 &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$home"; cleanup' EXIT
  sleep 9  # the intro closes after seven seconds
  measure "game screen" "$secs" "$pid"
  if command -v xdotool >/dev/null; then
    # Points of the 800 x 600 picture; in full screen the picture is scaled to the window.
    click() {
      local win w h
      win="$(xdotool search --name '^Qorvanet$' | head -n1)"
      eval "$(xdotool getwindowgeometry --shell "$win")"
      w="$WIDTH"; h="$HEIGHT"
      xdotool mousemove --window "$win" "$(($1 * w / 800))" "$(($2 * h / 600))" click 1
    }
    click 698 86  # the panel's "Menu"
    sleep 2
    measure "menu" "$secs" "$pid"
    click 400 128  # the menu's "Demo"
    sleep 3
    measure "demo" "$secs" "$pid"
  else
    echo "(xdotool not found: the menu and the demo are not measured)"
  fi
  kill -TERM "$pid"
  wait "$pid" && echo "closed normally" || echo "exit code $?"
  exit 0
fi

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
