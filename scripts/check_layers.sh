#!/usr/bin/env bash
# Fails, naming them, when code above platform/ includes a header of the libraries that only the
# platform layer may use. PRIVATE linking stops <SDL.h>, but <SDL2/SDL.h> lies on the default path.
set -euo pipefail
cd "$(dirname "$0")/.."
bad="$(git ls-files -- 'engine/*' 'game/*' 'text/*' 'screens/*' 'app/*' 'tools/*' |
  xargs -r grep -lE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL2?/|SDL[_.]|fontconfig/)' || true)"
if [ -n "$bad" ]; then
  echo "Only platform/ may include SDL or fontconfig headers; these files do:" >&2
  printf '%s\n' "$bad" | sed 's/^/  /' >&2
  exit 1
fi
