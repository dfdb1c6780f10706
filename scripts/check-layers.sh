#!/usr/bin/env bash
# Fails when a lower library includes a higher one or a Qt-free folder includes Qt.
# The order of the levels is the one in cmake/TillTargets.cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
levels=(core platform config model paramdocs services localdb params calc ui)
qt_free=(core platform config model paramdocs services localdb params calc devices/weighing/live)
status=0
for dir in "${qt_free[@]}"; do
  [ -d "src/$dir" ] || continue
  if hits=$(grep -rnE '#include *<Q' "src/$dir" 2>/dev/null); then
    echo "Qt included in the Qt-free folder src/$dir:"; echo "$hits"; status=1
  fi
done
all=(core platform config model paramdocs services localdb params calc ui sale checkout devices sync cards reports settings shell)
for ((i = 0; i < ${#levels[@]}; i++)); do
  dir=${levels[$i]}
  [ -d "src/$dir" ] || continue
  for ((j = i + 1; j < ${#all[@]}; j++)); do
    higher=${all[$j]}
    if hits=$(grep -rnE "#include *\"$higher/" "src/$dir" 2>/dev/null); then
      echo "src/$dir includes the higher folder $higher:"; echo "$hits"; status=1
    fi
  done
done
exit $status
