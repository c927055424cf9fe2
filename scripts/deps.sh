#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs whatever of the build and test packages is missing (Debian 12, as root).
set -euo pipefail
packages=(build-essential cmake ninja-build qt6-base-dev libquazip1-qt6-dev libgl-dev
          dbus-daemon syncthing
          fonts-dejavu-core poppler-utils
          dpkg-dev desktop-file-utils appstream lintian
          unzip clang-14 libclang-rt-14-dev
          xvfb openbox xdotool x11-utils imagemagick
          g++-mingw-w64-x86-64-posix libz-mingw-w64-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
