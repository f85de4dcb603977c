#!/bin/sh
# Installs the build into a temporary DESTDIR under /usr, as the Debian
# package does, and checks what a desktop and a player find there.
# Usage: install_test.sh BUILD_DIR LEAVE_MENU_SCRIPT (on an X display)
set -eu
build=$1
leave=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
root="$work/root/usr"
id=org.carrowby.carrowby

for f in bin/carrowby bin/qz7pack bin/qz7img bin/carrowby-sim bin/carrowby-solve \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/man/man6/carrowby.6.gz share/man/man1/carrowby-sim.1.gz share/man/man1/qz7img.1.gz \
         share/man/man1/qz7pack.1.gz share/man/man1/carrowby-solve.1.gz share/doc/carrowby/LICENSE; do
    [ -e "$root/$f" ] || fail "$f is not installed"
done
for f in bin/qz7demo bin/qz7fonts; do
    [ -e "$root/$f" ] && fail "$f is installed"
done

desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >/dev/null || fail "metainfo"
for page in man6/carrowby.6.gz man1/carrowby-sim.1.gz man1/carrowby-solve.1.gz man1/qz7img.1.gz \
    man1/qz7pack.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "manual page $page: $warnings"
done

# The installed program answers its informational options from anywhere.
cd "$work"
"$root/bin/carrowby" --version | grep -q '^carrowby [0-9]' || fail "--version"
"$root/bin/carrowby" --help | grep -q 'Usage: carrowby' || fail "--help"
# The installed game starts from another folder with a home of its own,
# finds its tree under share/, and writes nothing into the installed tree.
mkdir -p "$work/home" "$work/elsewhere"
cd "$work/elsewhere"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" CARROWBY_SEED=1 \
    sh "$leave" "$root/bin/carrowby" window --no-such-option >"$work/out" 2>"$work/err" ||
    { cat "$work/out" "$work/err"; fail "the installed game did not run"; }
# An option it does not know is named on one line, and the game plays on.
[ "$(cat "$work/err")" = "carrowby: ignoring the argument '--no-such-option' (see carrowby --help)" ] ||
    fail "an unknown option said '$(cat "$work/err")'"
if [ -d "$root/share/carrowby/resource/settings" ] && [ -n "$(ls -A "$root/share/carrowby/resource/settings")" ]; then
    fail "the installed game wrote into its resource tree"
fi
echo "install: ok"
