#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when an #include points up the layers. Each folder of src/ is a layer,
# and a file may include only its own layer and those below it:
#   core < content < render < widgets < pages < app
# Tests may include up to the layer they test (tests/core: core and content;
# tests/render: up to render; tests/gui: everything); the fuzz targets only
# the core. The desktop's services (Qt D-Bus, and Qt Network's local sockets
# for the one running copy) are the app's alone: no page, widget or
# calculation talks to the session bus.
#   bash scripts/check_layers.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 \
  | xargs -0 grep -H -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' \
  | awk '
    BEGIN {
      n = split("core content render widgets pages app", names, " ")
      for (i = 1; i <= n; i++) rank[names[i]] = i
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      target = rest; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
      layer = target; sub(/\/.*/, "", layer)
      if (!(layer in rank)) next
      split(file, part, "/")
      if (part[1] == "src") top = rank[part[2]]
      else if (part[1] == "tests" && part[2] == "core") top = rank["content"]
      else if (part[1] == "tests" && part[2] == "render") top = rank["render"]
      else if (part[1] == "fuzz") top = rank["core"]
      else top = rank["app"]
      if (top == "") next
      if (rank[layer] > top) {
        printf "layers: %s:%s includes %s, a layer above it\n", file, line, target
        bad = 1
      }
    }
    END {
      if (bad) {
        print "layers: an include points up the layers (core < content < render < widgets < pages < app)"
        exit 1
      }
      print "layers: every include points down the layers"
    }'

services=$(find src -type f \( -name '*.cpp' -o -name '*.h' \) -not -path 'src/app/*' -print0 \
  | xargs -0 grep -H -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(QtDBus|QtNetwork|QDBus[A-Za-z]*|QLocalServer|QLocalSocket|QTcpSocket|QTcpServer|QUdpSocket|QNetwork[A-Za-z]*)[/.>]' \
  || true)
if [ -n "$services" ]; then
  printf '%s\n' "$services" | sed 's/^/layers: /'
  echo "layers: the session bus and local sockets are used only in src/app"
  exit 1
fi
echo "layers: the desktop's services are reached from src/app only"
