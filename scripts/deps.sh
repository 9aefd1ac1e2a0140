#!/usr/bin/env bash
# Installs the Debian packages the build, the data set and the tests need, when any is missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build lld pkg-config clang clang-format libclang-rt-14-dev
      libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libfluidsynth-dev libfontconfig-dev libjpeg62-turbo-dev libx11-dev libxext-dev
      libgtest-dev libgmock-dev libbenchmark-dev locales
      fonts-liberation fonts-dejavu-core xfonts-base timgm6mb-soundfont espeak-ng sox xvfb xauth
      xdg-utils)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Not root and sudo is missing: install them as root." >&2; exit 1; }
  SUDO="sudo"
fi
$SUDO apt-get update -qq
# sudo drops the environment: the setting goes through env.
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
