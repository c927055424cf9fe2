#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program as an owner installs it:
#   install_test.sh BUILD_DIR
# installs the build with DESTDIR into a temporary /usr tree and checks that
# tree file by file; validates the launcher and the AppStream metainfo; runs
# the installed program headless from a read-only copy (as an ordinary user,
# even under root) and finds the weigh-in it saved in the per-user folder;
# makes the .deb and the .tar.gz, checks the .deb's control fields and file
# list and runs lintian on it; and runs the unpacked .tar.gz as a writable
# portable copy, whose data stays beside it.
set -euo pipefail
build=$(cd "$1" && pwd)
cmake=${CMAKE:-cmake}
cpack=${CPACK:-cpack}
id=org.quillaby.Quillaby
sizes=(16 22 24 32 48 64 128)

# Under root the program runs as nobody, who must be able to reach the copy.
if [ "$(id -u)" = 0 ]; then work=$(mktemp -d -p /tmp quillaby-install.XXXXXX); else work=$(mktemp -d); fi
cleanup() { chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
chmod 755 "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

# The files an installed copy holds, relative to the prefix.
expected_files() {
  echo bin/quillaby
  echo share/applications/$id.desktop
  echo share/doc/quillaby/COPYING
  echo share/doc/quillaby/changelog.gz
  echo share/doc/quillaby/copyright
  for s in "${sizes[@]}"; do echo share/icons/hicolor/${s}x${s}/apps/$id.png; done
  echo share/man/man1/quillaby.1.gz
  echo share/metainfo/$id.metainfo.xml
  echo share/quillaby/dog_icon3_header.png
}

# Width and height of a PNG, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3*256+$4, $7*256+$8 }'; }

# Runs the program at $1 headless with HOME at $2, asking it to save a weigh-in
# of $3 kg; prints what it says is its data folder. $4 = "user" runs it as an
# ordinary user when the test itself runs as root.
save_weigh_in() {
  local exe=$1 home=$2 kg=$3 as=${4:-}
  local cmd=(env -u XDG_CONFIG_HOME HOME="$home" XDG_DATA_HOME="$home/.local/share"
             XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen QUILLABY_TEST_WEIGH_IN="$kg"
             timeout 60 "$exe")
  mkdir -p -m 700 "$home/run"
  if [ "$as" = user ] && [ "$(id -u)" = 0 ]; then
    chown -R nobody:nogroup "$home"
    cmd=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${cmd[@]}")
  fi
  "${cmd[@]}" 2>"$work/stderr" || { cat "$work/stderr" >&2; fail "$exe did not save the weigh-in"; }
}

step "install with DESTDIR"
DESTDIR="$work/stage" "$cmake" --install "$build" --prefix /usr >/dev/null
prefix="$work/stage/usr"
diff <(expected_files | LC_ALL=C sort) <(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) \
  || fail "the installed tree differs from the expected files (< expected, > installed)"
[ -z "$(find "$work/stage" -mindepth 1 -maxdepth 1 ! -name usr)" ] || fail "files outside the prefix"
[ -x "$prefix/bin/quillaby" ] || fail "bin/quillaby is not executable"
for s in "${sizes[@]}"; do
  got=$(png_size "$prefix/share/icons/hicolor/${s}x${s}/apps/$id.png")
  [ "$got" = "${s}x${s}" ] || fail "icon ${s}x${s} is $got"
done

step "launcher and metainfo"
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo"
grep -qx "Icon=$id" "$desktop" || fail "the launcher's icon is not $id"
grep -qx "Exec=quillaby" "$desktop" || fail "the launcher does not start quillaby"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
  || fail "the metainfo does not name the launcher"
for tag in summary description project_license release; do
  grep -q "<$tag[ >]" "$metainfo" || fail "the metainfo has no <$tag>"
done
grep -q "<project_license>GPL-3.0-or-later</project_license>" "$metainfo" \
  || fail "the metainfo's project licence is not GPL-3.0-or-later"
grep -q "<metadata_license>CC0-1.0</metadata_license>" "$metainfo" \
  || fail "the metainfo's own licence is not CC0-1.0"
! grep -q "https\?://[^<]*quillaby" "$metainfo" || fail "the metainfo names an address the program doesn't have"

step "licence"
cmp -s "$prefix/share/doc/quillaby/COPYING" /usr/share/common-licenses/GPL-3 \
  || fail "share/doc/quillaby/COPYING is not the GPL version 3 as Debian ships it"
copyright=$prefix/share/doc/quillaby/copyright
head -n1 "$copyright" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
  || fail "the copyright file is not in the machine-readable format 1.0"
grep -qx "License: GPL-3+" "$copyright" || fail "the copyright file names no GPL-3+ licence"
grep -q "LGPL" "$copyright" || fail "the copyright file does not name the libraries' licences"
release=$(sed -n 's/^project(quillaby VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
version=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/quillaby" --version)
[ "$(head -n1 <<<"$version")" = "Quillaby $release" ] || fail "--version printed: $version"
grep -q "GPL-3.0-or-later\|GNU General Public License" <<<"$version" || fail "--version names no licence"

step "installed program, read-only: records go to the per-user folder"
cp -a "$work/stage" "$work/ro"
chmod -R a-w "$work/ro"
home=$work/home
mkdir -p "$home"
where=$(save_weigh_in "$work/ro/usr/bin/quillaby" "$home" 23.4 user)
[ "$where" = "$home/.local/share/quillaby" ] || fail "data folder was $where"
grep -q ',23.4,' "$home"/.local/share/quillaby/computers/*/weight_log.csv || fail "no weigh-in in the per-user folder"
[ -z "$(find "$work/ro" -name data)" ] || fail "a data folder appeared in the installed tree"

step "packages"
# A test build names a maintainer of its own at the reserved example domain.
maintainer="Quillaby test build <quillaby-test@example.org>"
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/pkg" -G "DEB;TGZ" \
  -D CPACK_PACKAGE_CONTACT="$maintainer" -D CPACK_DEBIAN_PACKAGE_MAINTAINER="$maintainer" >"$work/cpack.log" \
  || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/pkg/quillaby_*.deb)
tgz=$(ls "$work"/pkg/quillaby-*.tar.gz)
dpkg-deb -c "$deb"
diff <(expected_files | sed 's|^|./usr/|' | LC_ALL=C sort) \
     <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort) \
  || fail "the .deb's files differ from the expected files"
dpkg-deb -c "$deb" | awk '{ print $2 }' | grep -qvx 'root/root' && fail "a file in the .deb is not owned by root"
[ "$(dpkg-deb -f "$deb" Package)" = quillaby ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = misc ] || fail "section"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] || fail "maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6widgets6 libqt6gui6 libqt6core6 libquazip1-qt6; do
  grep -q "\\b$lib\\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "no long description"
lintian --fail-on error --tag-display-limit 0 "$deb"

step "portable copy from the .tar.gz: records stay beside the program"
mkdir "$work/portable"
tar -xzf "$tgz" -C "$work/portable"
exe=$(find "$work/portable" -path '*/bin/quillaby' -type f)
[ -n "$exe" ] || fail "no bin/quillaby in the .tar.gz"
[ -f "$(dirname "$exe")/../share/quillaby/dog_icon3_header.png" ] || fail "no icon beside the portable copy"
home2=$work/home2
mkdir -p "$home2"
where=$(save_weigh_in "$exe" "$home2" 31.7)
[ "$where" = "$(dirname "$exe")/data" ] || fail "portable data folder was $where"
grep -q ',31.7,' "$(dirname "$exe")"/data/computers/*/weight_log.csv || fail "no weigh-in beside the portable copy"
[ ! -e "$home2/.local/share/quillaby" ] || fail "the portable copy used the per-user folder"

echo "install test: all good"
