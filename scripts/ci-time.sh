#!/usr/bin/env bash
# Times the README's test command (scripts/test) as CI runs it: in a fresh clone of the
# committed HEAD, on a given number of cores (taskset), printing the build time, the test
# time, the compile-cache hit rate and the size of the build tree it left. Packages must be
# installed already (scripts/setup.sh).
#
#   scripts/ci-time.sh [--cores N] [--first-core K] [--commit REV] [--keep] [cold|again|both]
#
#   --first-core K  the cores K .. K+N-1 (default 0), so that two runs, or a run and another
#                   build, can share the machine on cores of their own
#   --commit REV    measure that commit instead of HEAD (an older one, for a before/after)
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
first=0
rev=HEAD
keep=0
mode=both
usage="usage: scripts/ci-time.sh [--cores N] [--first-core K] [--commit REV] [--keep] [cold|again|both]"
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores="$2"; shift 2 ;;
    --first-core) first="$2"; shift 2 ;;
    --commit) rev="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    cold|again|both) mode="$1"; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
available=$(nproc)
if [ $(( first + cores )) -gt "$available" ]; then
  echo "ci-time: only $available cores here" >&2
  exit 2
fi
cpus="$first-$(( first + cores - 1 ))"
commit=$(git -C "$root" rev-parse "$rev")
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
  local build tests hits size
  build=$(sed -n 's/^test: build took \([0-9]*\) s$/\1/p' "$log" | tail -1)
  tests=$(sed -n 's/^test: tests took \([0-9]*\) s$/\1/p' "$log" | tail -1)
  hits=$(grep -E '^build: ccache' "$log" | tail -1 || true)
  size=$(du -sh "$clone/build" 2>/dev/null | cut -f1)
  echo "ci-time: $label: ${total} s in all (build ${build:-?} s, tests ${tests:-?} s); ${hits:-build: no ccache line}"
  echo "ci-time: $label: build tree ${size:-?} ($(find "$clone/build" -type f \( -name 'test_*' -o -name 'bench_*' \) -perm -u+x 2>/dev/null | xargs -r du -ch 2>/dev/null | tail -1 | cut -f1) in test and benchmark executables)"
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
