#!/bin/sh
# Builds the Debian package from the build directory and checks its file list.
# Usage: deb_test.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/log" 2>&1 || { cat "$work/log"; fail "cpack"; }
deb=$(ls "$work"/carrowby_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
for f in ./usr/bin/carrowby ./usr/share/applications/org.carrowby.Carrowby.desktop \
         ./usr/share/man/man6/carrowby.6; do
    grep -qx "$f" "$work/files" || fail "$f is not in the package"
done
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the package does not depend on SDL"
echo "deb: ok"
