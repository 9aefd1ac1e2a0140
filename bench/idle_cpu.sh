#!/usr/bin/env bash
# What the real program costs as a player's machine feels it: processor time of the program
# and of the X server that shows it, in each state a player leaves it in, with the pixels sent
# to the display and the pixels that really changed, per 30 ms frame.
#
# States, in the order one run goes through them: the intro (4 s of its 7), the game screen at
# rest, shooting (a click every 0.9 s), the menu with its rising balls, the demo. Every run
# starts the program afresh with an empty save folder; with music off, F1 turns it off on the
# game screen (the intro has no music either way). The figures are the medians of the runs.
#
# The program's figure names the audio thread's part too: with music on, that is the synthesiser.
#
# Limits (the program's targets): program + X server under 2% of one core with music on and
# under 1.4% with music off, in every state; pixels sent per frame at most twice the pixels
# changed. The exit status is 1 when a median is over its limit.
#
# Usage: bench/idle_cpu.sh [seconds per state (20)] [runs (3)]
#   QV_PROGRAM=path   the program to measure (default: a Release build in build-bench)
#   QV_MUSIC=on|off|both   (default both)
#   QV_MUSIC_PIECE=name.mid   plays only that piece of the data set's playlist (a copy of the program
#                     beside a data folder whose music folder holds just it): the pieces cost the
#                     synthesiser from 0.3 to 1% of a core, so runs that compare builds with music
#                     on should hear the same one.
#   DISPLAY           an X server to use (its process is looked up, or QV_SERVER_PID); without
#                     one an Xvfb 1024x768 of its own is started.
# Needs xdotool. Sound goes to SDL's dummy device unless SDL_AUDIODRIVER says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/xvfb.sh
secs="${1:-20}"
runs="${2:-3}"
music_modes="${QV_MUSIC:-both}"
[ "$music_modes" = both ] && music_modes="on off"
command -v xdotool >/dev/null || { echo "xdotool is needed to drive the program"; exit 2; }

prog="${QV_PROGRAM:-}"
if [ -z "$prog" ]; then
  build=build-bench
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=ON >/dev/null
  cmake --build "$build" -j8 --target qorvanet dataset >/dev/null
  prog="$build/qorvanet"
fi
prog="$(realpath "$prog")"
piece_dir=""
if [ -n "${QV_MUSIC_PIECE:-}" ]; then
  [ -f "$(dirname "$prog")/data/music/$QV_MUSIC_PIECE" ] || { echo "no piece $QV_MUSIC_PIECE in $(dirname "$prog")/data/music"; exit 2; }
  # The program finds its data beside its own file, so it is copied beside the narrowed folder.
  piece_dir="$(mktemp -d)"
  mkdir -p "$piece_dir/data/music"
  for entry in "$(dirname "$prog")"/data/*; do
    [ "$(basename "$entry")" = music ] || ln -s "$entry" "$piece_dir/data/"
  done
  cp "$(dirname "$prog")/data/music/$QV_MUSIC_PIECE" "$piece_dir/data/music/"
  cp "$prog" "$piece_dir/"
  prog="$piece_dir/$(basename "$prog")"
fi

xvfb_pid=""
pid=""
clicker=""
home=""
cleanup() {
  [ -n "$clicker" ] && kill "$clicker" 2>/dev/null || true
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  [ -n "$home" ] && rm -rf "$home"
  [ -n "$piece_dir" ] && rm -rf "$piece_dir"
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

server_pid="${QV_SERVER_PID:-}"
start_own_xvfb
if [ -n "$xvfb_pid" ]; then
  server_pid="$xvfb_pid"
elif [ -z "$server_pid" ]; then
  # The X server of this display: X, Xorg, Xvfb or Xwayland with the display among its arguments.
  for cmd in /proc/[0-9]*/cmdline; do
    args="$({ tr '\0' '\n' <"$cmd"; } 2>/dev/null || true)"
    case "$(basename "$(head -n1 <<<"$args")" 2>/dev/null)" in
      X | Xorg | Xvfb | Xwayland)
        if grep -qx -- "${DISPLAY%.*}" <<<"$args"; then
          server_pid="$(basename "$(dirname "$cmd")")"
          break
        fi ;;
    esac
  done
fi
[ -n "$server_pid" ] || { echo "display server of $DISPLAY not found: set QV_SERVER_PID"; exit 2; }

hz="$(getconf CLK_TCK)"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# The ticks of the process's audio threads (SDL names them SDLAudio...).
audio_ticks() {
  local t sum=0 n
  for t in /proc/"$1"/task/*; do
    case "$(cat "$t/comm" 2>/dev/null)" in
      SDLAudio*) n="$(awk '{ print $14 + $15 }' "$t/stat" 2>/dev/null || echo 0)"; sum=$((sum + n)) ;;
    esac
  done
  echo "$sum"
}
stat_of() { awk -v k="$1" '$1 == k { print $2 }' "$home/stats" 2>/dev/null || true; }
results="$(mktemp)"

# One state: processor ticks of both processes and the window's pixel totals over the seconds.
measure() {  # state seconds
  local p0 s0 u0 p1 s1 u1 sent0 chg0 sent1 chg1 t0 t1
  p0="$(cpu_ticks "$pid")"; s0="$(cpu_ticks "$server_pid")"; u0="$(audio_ticks "$pid")"
  sent0="$(stat_of sent)"; chg0="$(stat_of changed)"; t0="$(date +%s.%N)"
  sleep "$2"
  p1="$(cpu_ticks "$pid")"; s1="$(cpu_ticks "$server_pid")"; u1="$(audio_ticks "$pid")"
  sent1="$(stat_of sent)"; chg1="$(stat_of changed)"; t1="$(date +%s.%N)"
  awk -v st="$1" -v m="$music" -v p="$((p1 - p0))" -v s="$((s1 - s0))" -v au="$((u1 - u0))" -v hz="$hz" \
    -v t0="$t0" -v t1="$t1" -v a0="${sent0:-0}" -v a1="${sent1:-0}" -v c0="${chg0:-0}" -v c1="${chg1:-0}" \
    'BEGIN { t = t1 - t0; f = t / 0.030;
             printf "%s\t%s\t%.2f\t%.2f\t%.2f\t%.0f\t%.0f\t%.2f\n", st, m, 100 * (p + s) / (t * hz),
                    100 * p / (t * hz), 100 * s / (t * hz), (a1 - a0) / f, (c1 - c0) / f, 100 * au / (t * hz) }' |
    tee -a "$results" | awk -F'\t' '{ printf "  %-13s music %-3s  %5.2f%% (program %.2f%% of which audio %.2f%%, X %.2f%%)  sent %7d  changed %7d px/frame\n", $1, $2, $3, $4, $8, $5, $6, $7 }'
}

window() { xdotool search --name '^Qorvanet$' | head -n1; }
# A point of the 800 x 600 picture; in full screen the picture is scaled to the window.
point() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$(window)")"
  xdotool mousemove --window "$(window)" "$(($1 * WIDTH / 800))" "$(($2 * HEIGHT / 600))"
}
click() { point "$1" "$2"; xdotool click 1; }

run_once() {
  # In memory where there is a tmpfs: the counter file is written anew four times a second,
  # and on a journalling disk that alone cost about a fifth of the program's figure at rest.
  home="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
  QV_HOME="$home" QV_PRESENT_STATS="$home/stats" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
    "$prog" >/dev/null 2>&1 &
  pid=$!
  sleep 2
  measure intro 4
  sleep 5  # the intro closes after seven seconds
  point 300 330  # over the playing field: the window has the focus and stays unpaused
  [ "$music" = off ] && xdotool key F1
  sleep 3
  measure "game at rest" "$secs"
  # The window and its size are looked up once: the five X clients a click took otherwise
  # (two window searches, the geometry, the move, the click) cost the X server about 0.15 %
  # of a core, which was counted as the game's.
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$(window)")"
  ( while :; do for x in 150 300 450 220 380; do
      xdotool mousemove --window "$WINDOW" "$((x * WIDTH / 800))" "$((250 * HEIGHT / 600))" click 1
      sleep 0.9
    done; done ) &
  clicker=$!
  measure shooting "$secs"
  kill "$clicker"; wait "$clicker" 2>/dev/null || true; clicker=""
  sleep 1
  click 698 86  # the panel's "Menu"
  sleep 2
  measure menu "$secs"
  click 400 128  # the menu's "Demo"
  sleep 3
  measure demo "$secs"
  kill -TERM "$pid"
  wait "$pid" || echo "  (exit code $?)"
  pid=""
  rm -rf "$home"; home=""
}

echo "$prog on $DISPLAY, $secs s per state, $runs runs, music ${music_modes// //}"
for run in $(seq 1 "$runs"); do
  for music in $music_modes; do
    echo "run $run, music $music:"
    run_once
  done
done

echo
echo "Medians of $runs runs (processor: % of one core, program + X server; pixels per 30 ms frame):"
status=0
for music in $music_modes; do
  limit=2.0; [ "$music" = off ] && limit=1.4
  for state in intro "game at rest" shooting menu demo; do
    line="$(awk -F'\t' -v st="$state" -v m="$music" '$1 == st && $2 == m' "$results" |
      awk -F'\t' '
        function median(a, n,   i, j, t) { for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
                                          return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
        { n++; c[n] = $3; p[n] = $4; x[n] = $5; s[n] = $6; g[n] = $7; a[n] = $8 }
        END { printf "%.2f\t%.2f\t%.2f\t%.0f\t%.0f\t%.2f", median(c, n), median(p, n), median(x, n), median(s, n), median(g, n), median(a, n) }')"
    IFS=$'\t' read -r cpu pc xc sent changed ac <<<"$line"
    verdict="ok"
    awk -v v="$cpu" -v l="$limit" 'BEGIN { exit !(v < l) }' || verdict="TOO MUCH CPU"
    if ! awk -v s="$sent" -v c="$changed" 'BEGIN { exit !(s <= 2 * c) }'; then
      [ "$verdict" = ok ] && verdict="" || verdict="$verdict, "
      verdict="${verdict}SENDS TOO MUCH"
    fi
    [ "$verdict" = ok ] || status=1
    printf "  music %-3s %-13s %5.2f%% (limit %s%%; program %.2f of which audio %.2f, X %.2f)  sent %7d  changed %7d  %s\n" \
      "$music" "$state" "$cpu" "$limit" "$pc" "$ac" "$xc" "$sent" "$changed" "$verdict"
  done
done
rm -f "$results"
exit "$status"
