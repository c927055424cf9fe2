#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on a small screen under a real window manager (openbox in a
# virtual X screen), as an owner sees it: the main window with its frame and
# the Emergency card with its Close button lie wholly on the screen, and a
# drop-down opened with Alt+Down shows under the window manager.
#   usage: small_screen.sh QUILLABY ICON [WIDTHxHEIGHT ...]
# Skips (exit 77) where Xvfb, openbox or xdotool is missing. With
# QUILLABY_SHOTS=<folder>, pictures of each screen are left there.
set -u
exe=$1; icon=$2; shift 2
sizes=("$@"); [ ${#sizes[@]} -eq 0 ] && sizes=(1024x640 1366x768)
for bin in Xvfb openbox xdotool xwininfo; do
  command -v $bin >/dev/null || { echo "skipped: $bin missing"; exit 77; }
done
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT
# A portable copy: its records stay in the temporary folder beside it.
cp "$exe" "$work/quillaby"; cp "$icon" "$work/"
# Its window place is kept in a settings folder of its own.
export XDG_CONFIG_HOME="$work/config"
fail=0
inside() {  # name x y w h screen_w screen_h
  if [ "$2" -lt 0 ] || [ "$3" -lt 0 ] || [ $(($2 + $4)) -gt "$6" ] || [ $(($3 + $5)) -gt "$7" ]; then
    echo "FAIL $1 at $2,$3 ${4}x$5 leaves the ${6}x$7 screen"; fail=1
  else
    echo "ok   $1 at $2,$3 ${4}x$5 within ${6}x$7"
  fi
}
frame_of() {  # window id -> "x y w h" of the window with its frame
  local l=0 r=0 t=0 b=0 ext
  ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  [ -n "$ext" ] && IFS=, read -r l r t b <<<"$ext"
  xwininfo -id "$1" | awk -v l="$l" -v r="$r" -v t="$t" -v b="$b" \
    '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /^ *Width/{w=$NF}
     /^ *Height/{h=$NF} END{print x - l, y - t, w + l + r, h + t + b}'
}
shot() { [ -n "${QUILLABY_SHOTS:-}" ] && import -display "$DISPLAY" -window root "$QUILLABY_SHOTS/$1.png"; }
for size in "${sizes[@]}"; do
  sw=${size%x*}; sh=${size#*x}
  disp=:$((200 + RANDOM % 300))
  Xvfb "$disp" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 & pids+=($!)
  export DISPLAY=$disp
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 & pids+=($!)
  sleep 1
  rm -rf "$work/data"
  QT_QPA_PLATFORM=xcb "$work/quillaby" >/dev/null 2>&1 & app=$!; pids+=($app)
  win=$(xdotool search --sync --onlyvisible --name '^Quillaby$' | head -1)
  sleep 1.5
  read -r x y w h < <(frame_of "$win")
  inside "main window ($size)" "$x" "$y" "$w" "$h" "$sw" "$sh"
  shot "home_$size"
  # The focus ring on the red Emergency button (just before the sections).
  xdotool windowactivate --sync "$win" >/dev/null 2>&1; xdotool key shift+Tab; sleep 0.5
  shot "emergency_focus_$size"
  xdotool key Tab; sleep 0.3
  # Insulin & doses, its part-meal list opened from the keyboard.
  xdotool windowactivate --sync "$win" >/dev/null 2>&1; xdotool key ctrl+4; sleep 1
  xdotool key Tab Tab; sleep 0.3; xdotool key alt+Down; sleep 1
  shot "insulin_$size"
  xdotool key Escape; sleep 0.3
  # Alt+E: the Emergency card.
  xdotool key alt+e
  dlg=$(xdotool search --sync --onlyvisible --name '^Emergency$' | head -1)
  sleep 1
  read -r x y w h < <(frame_of "$dlg")
  inside "Emergency card ($size)" "$x" "$y" "$w" "$h" "$sw" "$sh"
  shot "emergency_$size"
  xdotool key Next Next; sleep 0.5
  shot "emergency_paged_$size"
  xdotool key Escape; sleep 0.5
  kill "$app" 2>/dev/null; wait "$app" 2>/dev/null
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  pids=()
done
exit $fail
