#!/bin/sh
# The two Debian packages as a Debian build makes them: a release build with
# CARROWBY_DEBIAN=ON in a folder of its own inside the test build (kept from
# run to run, so that only what changed is built again), packed with cpack,
# then each package's fields and file list, lintian (no error, no warning),
# hardening-check on every program, and the metainfo's validation.
# Usage: deb_test.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in lintian hardening-check appstreamcli dpkg-deb xvfb-run; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed (scripts/deps)" >&2; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
deb_build="$build/debian-package"

cmake -S "$src" -B "$deb_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQZ7_TESTS=OFF -DQZ7_BENCH=OFF \
    -DCARROWBY_DEBIAN=ON >"$work/log" 2>&1 || { cat "$work/log"; fail "configuring the Debian build"; }
cmake --build "$deb_build" -j "$(($(nproc) / 2 + 1))" >"$work/log" 2>&1 || { tail -30 "$work/log"; fail "building it"; }
cpack -G DEB --config "$deb_build/CPackConfig.cmake" -B "$work" >"$work/log" 2>&1 || { cat "$work/log"; fail "cpack"; }

game=$(ls "$work"/carrowby_*.deb)
tools=$(ls "$work"/carrowby-tools_*.deb)
dpkg-deb -c "$game" | awk '{print $6}' >"$work/game"
dpkg-deb -c "$tools" | awk '{print $6}' >"$work/tools"

# package|field|value
while IFS='|' read -r deb field value; do
    [ -z "$deb" ] && continue
    case $deb in game) file=$game ;; *) file=$tools ;; esac
    [ "$(dpkg-deb -f "$file" "$field")" = "$value" ] ||
        fail "$deb: $field is '$(dpkg-deb -f "$file" "$field")', not '$value'"
done <<'TABLE'
game|Package|carrowby
game|Section|games
game|Source|carrowby
tools|Package|carrowby-tools
tools|Section|utils
tools|Source|carrowby
TABLE
dpkg-deb -f "$game" Depends | grep -q libsdl2 || fail "the game does not depend on SDL"

# package|a file it holds
while IFS='|' read -r list f; do
    [ -z "$list" ] && continue
    grep -qx "$f" "$work/$list" || fail "$f is not in the $list package"
done <<'TABLE'
game|./usr/games/carrowby
game|./usr/share/applications/org.carrowby.carrowby.desktop
game|./usr/share/metainfo/org.carrowby.carrowby.metainfo.xml
game|./usr/share/man/man6/carrowby.6.gz
game|./usr/share/doc/carrowby/copyright
game|./usr/share/doc/carrowby/changelog.Debian.gz
game|./usr/share/carrowby/resource/misc/cardface.qz7
game|./usr/share/icons/hicolor/64x64/apps/org.carrowby.carrowby.png
tools|./usr/bin/carrowby-sim
tools|./usr/bin/qz7img
tools|./usr/bin/qz7pack
tools|./usr/bin/carrowby-solve
tools|./usr/share/man/man1/carrowby-sim.1.gz
tools|./usr/share/man/man1/qz7img.1.gz
tools|./usr/share/man/man1/qz7pack.1.gz
tools|./usr/share/man/man1/carrowby-solve.1.gz
tools|./usr/share/doc/carrowby-tools/copyright
tools|./usr/share/doc/carrowby-tools/changelog.Debian.gz
TABLE
# Each program in its own package only; the library's demo and font viewer
# in neither.
grep -q '^\./usr/bin/' "$work/game" && fail "the game package has programs in /usr/bin"
grep -q -e '^\./usr/games/' -e '^\./usr/share/carrowby/' "$work/tools" && fail "the tools package holds the game"
grep -q -e 'qz7demo' -e 'qz7fonts' "$work/game" "$work/tools" && fail "the demo or the font viewer is packaged"

for deb in "$game" "$tools"; do
    lintian --info --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || { cat "$work/lintian"; fail "lintian on $deb"; }
    grep -E '^[EW]: ' "$work/lintian" && fail "lintian reports an error or a warning on $deb"
    mkdir -p "$work/x" && dpkg-deb -x "$deb" "$work/x"
done
# Control-flow protection is not asked: the start files of Debian 12's C
# library carry no CET marking, so no program linked there can have it.
# The simulator and the solving tool link the rules and the hand engine
# alone, whose copies, fills and reads all have sizes known only at run time:
# they hold no call that fortification can check, which hardening-check
# counts as a failure, so that one check is left out for those two (their
# build flags are every program's).
for program in usr/games/carrowby usr/bin/carrowby-sim usr/bin/carrowby-solve usr/bin/qz7img usr/bin/qz7pack; do
    fortify=
    case $program in usr/bin/carrowby-sim | usr/bin/carrowby-solve) fortify=--nofortify ;; esac
    hardening-check --nocfprotection $fortify "$work/x/$program" >"$work/hardening" 2>&1 ||
        { cat "$work/hardening"; fail "hardening of $program"; }
done
appstreamcli validate --pedantic --no-net "$work/x/usr/share/metainfo/org.carrowby.carrowby.metainfo.xml" \
    >"$work/appstream" 2>&1 || { cat "$work/appstream"; fail "the metainfo"; }
grep -q -E '^[EWIP]: ' "$work/appstream" && { cat "$work/appstream"; fail "the metainfo is not pedantically clean"; }

# One home page: the package's, the metainfo's and the credits' link.
home=$(dpkg-deb -f "$game" Homepage)
[ -n "$home" ] || fail "the game package names no home page"
grep -qF "<url type=\"homepage\">$home</url>" "$work/x/usr/share/metainfo/org.carrowby.carrowby.metainfo.xml" ||
    fail "the metainfo does not name the home page $home"
grep -qaF "$home" "$work/x/usr/games/carrowby" || fail "the game's credits do not link to $home"

# The build's screenshots, which the metainfo names under the home page.
for shot in menu table; do
    [ "$(identify -format '%wx%h' "$deb_build/screenshots/$shot.png" 2>/dev/null)" = 640x480 ] ||
        fail "no 640 x 480 screenshot $shot.png"
    grep -q "/screenshots/$shot.png</image>" "$work/x/usr/share/metainfo/org.carrowby.carrowby.metainfo.xml" ||
        fail "the metainfo does not name $shot.png"
done
# The packaged game starts from /usr/games, finds its tree under
# /usr/share/carrowby and keeps its settings in the user's folder.
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" CARROWBY_SEED=1 \
    sh "$here/xvfb.sh" sh "$here/leave-menu.sh" "$work/x/usr/games/carrowby" window >"$work/out" 2>&1 ||
    { cat "$work/out"; fail "the packaged game did not start and end"; }
[ -e "$work/x/usr/share/carrowby/resource/settings" ] && fail "the package holds a settings folder"
echo "deb: ok"
