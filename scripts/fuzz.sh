#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang and runs each for a short while on its
# seed corpus (fuzz/corpus/<target>). New inputs go to a scratch folder, so
# the corpus in the tree only changes by hand.
#   bash scripts/fuzz.sh [build folder] [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-20}
cxx=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$cxx" ]; then
  echo "fuzz: clang++ is not installed, the fuzz targets are skipped"
  exit 0
fi
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j"${JOBS:-4}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in csv restore sensor; do
  mkdir -p "$scratch/$target"
  echo "fuzz: $target for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    "$build/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$scratch/" "$scratch/$target" "fuzz/corpus/$target" 2>"$scratch/$target.log" \
    || { tail -n 40 "$scratch/$target.log"; echo "fuzz: $target found a fault"; exit 1; }
  grep -E "stat::number_of_executed_units|Done" "$scratch/$target.log" | tr '\n' ' '; echo
done
