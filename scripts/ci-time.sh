#!/usr/bin/env bash
# Times the README's test command (scripts/test) as CI runs it: in a fresh clone of the
# committed HEAD, on a given number of cores (taskset), printing the build time, the test
# time and the compile-cache hit rate. Packages must be installed already (scripts/setup.sh).
#
#   scripts/ci-time.sh [--cores N] [--keep] [cold|again|both]
#
#   cold   an empty compile cache of its own: a machine that never built the project
#   again  a second fresh clone on this machine, with the developer's own compile cache: CI
#          right after a developer built the same commit
#   both   (the default) cold, then a second fresh clone with the cache the cold run filled
#
# Uncommitted changes are not measured: commit first. --keep leaves the clones in place.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cores=2
keep=0
mode=both
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    cold|again|both) mode="$1"; shift ;;
    *) echo "usage: scripts/ci-time.sh [--cores N] [--keep] [cold|again|both]" >&2; exit 2 ;;
  esac
done
available=$(nproc)
if [ "$cores" -gt "$available" ]; then
  echo "ci-time: only $available cores here" >&2
  exit 2
fi
cpus="0-$(( cores - 1 ))"
commit=$(git -C "$root" rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/till-ci-time-XXXXXX")
cleanup() {
  if [ "$keep" -eq 0 ]; then rm -rf "$work"; else echo "ci-time: clones kept in $work"; fi
}
trap cleanup EXIT

# run <label> <cache dir or empty for the user's own>
run() {
  local label="$1" cache="$2" clone="$work/$1"
  git clone -q --no-hardlinks --no-checkout "$root" "$clone"
  git -C "$clone" checkout -q "$commit"
  local log="$work/$label.log" start=$SECONDS status=0
  echo "ci-time: $label: scripts/test in $clone on cores $cpus (log: $log)"
  (
    cd "$clone"
    if [ -n "$cache" ]; then export CCACHE_DIR="$cache"; fi
    exec taskset -c "$cpus" scripts/test
  ) >"$log" 2>&1 || status=$?
  local total=$(( SECONDS - start ))
  local build tests hits
  build=$(sed -n 's/^test: build took \([0-9]*\) s$/\1/p' "$log" | tail -1)
  tests=$(sed -n 's/^test: tests took \([0-9]*\) s$/\1/p' "$log" | tail -1)
  hits=$(grep -E '^build: ccache' "$log" | tail -1 || true)
  echo "ci-time: $label: ${total} s in all (build ${build:-?} s, tests ${tests:-?} s); ${hits:-build: no ccache line}"
  grep -E '^[0-9]+% tests passed|tests failed out of' "$log" | sed "s/^/ci-time: $label: /" || true
  if [ "$status" -ne 0 ]; then
    echo "ci-time: $label: scripts/test FAILED ($status); the end of its log:" >&2
    tail -40 "$log" >&2
    return "$status"
  fi
  rm -rf "$clone/build"
}

echo "ci-time: commit $commit, $cores of $available cores"
case "$mode" in
  cold) run cold "$work/ccache" ;;
  again) run again "" ;;
  both) run cold "$work/ccache" && run again "$work/ccache" ;;
esac
