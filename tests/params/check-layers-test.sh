#!/usr/bin/env bash
# The layer check refuses params including shell and ui including a screen folder, and
# passes on the real tree.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/scripts/check-layers.sh"
for case in "params:shell/AppContext.h" "ui:sale/SaleView.h"; do
  dir=${case%%:*}
  header=${case#*:}
  rm -rf "$work/tree" && mkdir -p "$work/tree/scripts" "$work/tree/src/$dir"
  cp "$root/scripts/check-layers.sh" "$work/tree/scripts/"
  echo "#include \"$header\"" >"$work/tree/src/$dir/Bad.h"
  if "$work/tree/scripts/check-layers.sh" >/dev/null; then
    echo "src/$dir including $header was not refused"; exit 1
  fi
done
echo "layer check ok"
