#!/usr/bin/env bash
# Fails when an #include points up the layers. Each folder of src/ is a layer,
# and a file may include only its own layer and those below it:
#   core < content < render < widgets < pages < app
# Tests may include up to the layer they test (tests/core: core and content;
# tests/render: up to render; tests/gui: everything); the fuzz targets only
# the core.
#   bash scripts/check_layers.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

layers=(core content render widgets pages app)
rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

# The highest layer each folder may include.
ceiling() {
  case "$1" in
    src/*) rank "$(echo "$1" | cut -d/ -f2)" ;;
    tests/core/*) rank content ;;
    tests/render/*) rank render ;;
    tests/gui/* | tests/support/* | bench/*) rank app ;;
    fuzz/*) rank core ;;
    *) echo -1 ;;
  esac
}

bad=0
while IFS= read -r -d '' file; do
  top=$(ceiling "$file")
  [ "$top" -ge 0 ] || continue
  while IFS= read -r line; do
    target=$(echo "$line" | sed -E 's/^[0-9]+:#include "([^"]+)".*/\1/')
    layer=${target%%/*}
    [ "$layer" = "$target" ] && continue   # a file beside it (testing.h, a .moc)
    r=$(rank "$layer")
    [ "$r" -ge 0 ] || continue
    if [ "$r" -gt "$top" ]; then
      echo "layers: $file:${line%%:*} includes $target, a layer above it"
      bad=1
    fi
  done < <(grep -n -E '^#include "' "$file" || true)
done < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0)

if [ "$bad" -ne 0 ]; then
  echo "layers: an include points up the layers (core < content < render < widgets < pages < app)"
  exit 1
fi
echo "layers: every include points down the layers"
