#!/usr/bin/env bash
# Configures and builds the till into build/ (Ninja, ccache when present).
# Extra arguments are build targets.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DTILL_WERROR=ON >/dev/null
cmake --build build ${1:+--target "$@"}
