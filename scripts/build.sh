#!/usr/bin/env bash
# Configures and builds the till into build/ (Ninja; ccache, unity batches and the fastest
# linker when present: configure names them in one line). Extra arguments are build targets.
# Ends with this build's compile-cache figures, so that a CI log shows them.
set -euo pipefail
cd "$(dirname "$0")/.."

# One counter of `ccache --print-stats`; 0 without ccache.
ccache_count() {
  if command -v ccache >/dev/null; then
    ccache --print-stats 2>/dev/null | awk -v key="$1" '$1 == key { print $2; found = 1 } END { if (!found) print 0 }'
  else
    echo 0
  fi
}
hits_before=$(( $(ccache_count direct_cache_hit) + $(ccache_count preprocessed_cache_hit) ))
misses_before=$(ccache_count cache_miss)

mkdir -p build
if ! cmake -S . -B build -G Ninja -DTILL_WERROR=ON >build/configure.log 2>&1; then
  cat build/configure.log >&2
  exit 1
fi
grep -E '^-- Till build:' build/configure.log || true
cmake --build build ${1:+--target "$@"}

hits=$(( $(ccache_count direct_cache_hit) + $(ccache_count preprocessed_cache_hit) - hits_before ))
misses=$(( $(ccache_count cache_miss) - misses_before ))
if command -v ccache >/dev/null; then
  total=$(( hits + misses ))
  if [ "$total" -gt 0 ]; then
    echo "build: ccache ${hits} hits, ${misses} misses of ${total} compiles ($(( 100 * hits / total ))% hit rate)"
  else
    echo "build: ccache: nothing was compiled"
  fi
fi
