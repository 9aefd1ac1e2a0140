#!/usr/bin/env bash
# Fails, naming them, when code above platform/ includes a header of the libraries that only the
# platform layer may use (SDL, fontconfig, FluidSynth; PRIVATE linking stops <SDL.h>, but
# <SDL2/SDL.h> lies on the default path), or when a file in one of game/'s rooms includes a
# higher room.
set -euo pipefail
cd "$(dirname "$0")/.."
bad="$(git ls-files -- 'engine/*' 'game/*' 'text/*' 'screens/*' 'app/*' 'tools/*' |
  xargs -r grep -lE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL2?/|SDL[_.]|fontconfig/|fluidsynth)' || true)"
if [ -n "$bad" ]; then
  echo "Only platform/ may include SDL, fontconfig or FluidSynth headers; these files do:" >&2
  printf '%s\n' "$bad" | sed 's/^/  /' >&2
  exit 1
fi

# Inside game/ the rooms stand in this order, lowest first; a file includes only its own room or
# a lower one.
rooms=(store grid shot bonus field level demo)
rank() { local i; for i in "${!rooms[@]}"; do [ "${rooms[$i]}" = "$1" ] && echo "$i" && return; done; echo -1; }
up=""
while IFS= read -r line; do
  file="${line%%:*}"
  from="$(echo "$file" | cut -d/ -f2)"
  to="$(echo "$line" | sed -E 's#.*"game/([^/"]+)/.*#\1#')"
  rf="$(rank "$from")"; rt="$(rank "$to")"
  if [ "$rf" -lt 0 ] || [ "$rt" -lt 0 ] || [ "$rt" -gt "$rf" ]; then
    up+="  ${line}"$'\n'
  fi
done < <(git ls-files -- 'game/*' | xargs -r grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"game/' || true)
if [ -n "$up" ]; then
  echo "game/ rooms include only their own room or a lower one (${rooms[*]}); these do not:" >&2
  printf '%s' "$up" >&2
  exit 1
fi
