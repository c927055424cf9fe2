#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file does not start with its licence line,
#   SPDX-License-Identifier: GPL-3.0-or-later
# as the first line, or the second after a "#!" line. Source files are the
# C++ sources and headers, the CMake files, the shell scripts and the style
# sheet; data, fixtures and documents are not.
#   bash scripts/check_spdx.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
tag='SPDX-License-Identifier: GPL-3.0-or-later'
bad=0
while IFS= read -r -d '' file; do
  first=$(head -n 1 "$file")
  case "$first" in
    '#!'*) first=$(sed -n 2p "$file") ;;
  esac
  case "$first" in
    *"$tag"*) ;;
    *) echo "spdx: $file does not start with \"$tag\""; bad=1 ;;
  esac
done < <(find . \( -path './build*' -o -path './.git' \) -prune -o -type f \
           \( -name '*.cpp' -o -name '*.h' -o -name 'CMakeLists.txt' -o -name '*.cmake' \
              -o -name '*.sh' -o -name '*.qss' -o -path './.ci/run' \) -print0)
[ "$bad" -eq 0 ] || exit 1
echo "spdx: every source file starts with its licence line"
