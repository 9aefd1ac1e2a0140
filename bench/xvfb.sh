# Sourced by the bench scripts. start_own_xvfb starts an Xvfb 1024x768 on a free display when
# none is set, exports DISPLAY and leaves the server's process id in xvfb_pid (empty when a
# display was already there); the caller kills it on exit.
start_own_xvfb() {
  xvfb_pid=""
  [ -z "${DISPLAY:-}" ] || return 0
  # Xvfb picks a free display number itself and writes it to the pipe.
  local fifo num
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
  xvfb_pid=$!
  read -r -t 10 num <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$num"
}
