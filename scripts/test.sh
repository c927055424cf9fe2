#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLABY_WERROR=ON
cmake --build build-test -j"$(nproc)"
bash scripts/check_windows.sh  # the core, parsed by the MinGW-w64 compiler for Windows
# The CSV reader, restore and the sensor export reader under libFuzzer, briefly
# (built only with clang).
JOBS="$(nproc)" bash scripts/fuzz.sh build-fuzz 15
# Every test, headless; its summary closes the run.
(cd build-test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")
