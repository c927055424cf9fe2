#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLABY_WERROR=ON
cmake --build build-test -j"$(nproc)"
# Every test again, built with the address and undefined-behaviour
# sanitizers: the core, the rendering, the widgets, pages and window, the
# reminders on their private session bus (ctest starts that test under
# dbus-run-session) and the tests that start the built program. Leaks are
# not looked for: a file's viewer still open when the program ends is left
# running on purpose (ui::open_with_system), its process object never freed.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLABY_WERROR=ON -DQUILLABY_SANITIZE=ON
cmake --build build-sanitize -j"$(nproc)"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")
bash scripts/check_windows.sh  # the core, parsed by the MinGW-w64 compiler for Windows
# The CSV reader, restore and the sensor export reader under libFuzzer, briefly
# (built only with clang).
JOBS="$(nproc)" bash scripts/fuzz.sh build-fuzz 15
# Every test, headless; its summary closes the run.
(cd build-test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")
