#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs bench_idle on a virtual screen with a system tray (Xvfb, trayer) and a
# session bus of its own, so the program really waits in a tray:
#   bash bench/idle.sh build-release/bench/bench_idle [SECONDS]
set -euo pipefail
bench=${1:?"the bench_idle executable"}
shift
for tool in Xvfb trayer dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "idle.sh needs $tool (apt-get install xvfb trayer dbus-daemon)"; exit 2; }
done
display=":$((RANDOM % 400 + 300))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
tray=""
trap 'kill $tray $xvfb 2>/dev/null || true' EXIT
export DISPLAY="$display"
sleep 1
trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
tray=$!
sleep 1
env -u QT_QPA_PLATFORM dbus-run-session -- "$bench" "$@"
