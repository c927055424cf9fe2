#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the core compiles for Windows: every .cpp of src/core is parsed
# by Debian's MinGW-w64 compiler (-fsyntax-only, nothing is built or linked),
# against the Qt and QuaZip headers installed for Linux. That keeps the
# `#ifdef _WIN32` branches (the file set's wide-path writes and removals)
# compiling, which no Linux build ever looks at.
#   bash scripts/check_windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=$(command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++ || true)
if [ -z "$cxx" ]; then
  echo "check_windows: x86_64-w64-mingw32-g++ is not installed (bash scripts/deps.sh)" >&2
  exit 1
fi
qt=/usr/include/x86_64-linux-gnu/qt6
flags=(
  -std=c++20 -fsyntax-only -Wall -Wextra -Wshadow -Werror -Isrc
  # Qt's headers, configured on this Linux machine, serve as they are: they
  # take the operating system from the compiler (_WIN32), not from the
  # configuration, so the core meets Windows' side of them. They are read as
  # system headers, as the real build reads them, so that only the program's
  # own code must be free of warnings (parsed for Windows, Qt's own headers
  # warn that some functions are declared without the dllimport of their
  # first declaration).
  -isystem "$qt" -isystem "$qt/QtCore"
  # QuaZip's headers include zlib.h, which the MinGW compiler finds in
  # Debian's zlib for MinGW-w64 (libz-mingw-w64-dev), not in /usr/include.
  -isystem /usr/include/QuaZip-Qt6-1.4 -isystem /usr/include/QuaZip-Qt6-1.4/quazip
)
sources=$(find src/core -name '*.cpp' | sort)
pids=()
for source in $sources; do  # all at once: each is parsed on its own
  "$cxx" "${flags[@]}" "$source" || { echo "check_windows: $source does not compile for Windows"; exit 1; } &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
[ "$status" -eq 0 ] && echo "check_windows: the core compiles for Windows ($(echo "$sources" | wc -l) files)"
exit "$status"
