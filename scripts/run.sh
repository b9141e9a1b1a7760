#!/usr/bin/env bash
# Builds Melder if needed and starts it. Without a configuration of your own
# it runs against the built-in demo mailbox.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/melder ]; then
  ./scripts/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build --target melder
fi
if [ -x scripts/demo.sh ] && [ ! -s "${XDG_CONFIG_HOME:-$HOME/.config}/melder/melder.ini" ] && [ $# -eq 0 ]; then
  exec ./scripts/demo.sh
fi
exec build/melder "$@"
