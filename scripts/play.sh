#!/usr/bin/env bash
# Builds the game, makes its data set and starts it from the data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
cmake --build build --target dataset
cd build/data
exec ../qorvanet
