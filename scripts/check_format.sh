#!/usr/bin/env bash
# Fails, naming them, when tracked C++ files (*.cpp, *.h outside build folders) are not as
# clang-format makes them with the project's .clang-format. Mend with: clang-format -i <files>
set -euo pipefail
cd "$(dirname "$0")/.."
clang-format --style=file --dump-config >/dev/null
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list() { git ls-files -z -- '*.cpp' '*.h' ':(exclude)build*/**'; }
else
  list() { find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0; }
fi
# One line per file that differs; whole short lines, so parallel runs do not mix them.
bad="$(list | xargs -0 -r -P "$(nproc)" -I{} \
  sh -c 'clang-format --dry-run -Werror "$1" >/dev/null 2>&1 || echo "$1"' sh {} | sort)"
if [ -n "$bad" ]; then
  echo "Not formatted with .clang-format (mend with: clang-format -i <file>):" >&2
  printf '%s\n' "$bad" | sed 's/^/  /' >&2
  exit 1
fi
