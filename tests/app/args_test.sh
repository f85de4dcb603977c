#!/bin/sh
# The command line: help and version answer and end; every other command
# line starts the game, which then ends from its menu with 0. The first
# argument "window" or "fullscreen" is taken silently; anything else (another
# case, another word, a second argument) is named on one line of standard
# error, escaped, and otherwise changes nothing.
# Runs on an X display (see xvfb.sh). Usage: args_test.sh LEAVE_MENU GAME
leave=$1
game=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

"$game" --help >"$work/out" 2>"$work/err" || fail "--help did not exit 0"
grep -q '^Usage: carrowby' "$work/out" || fail "--help shows no usage"
[ -s "$work/err" ] && fail "--help wrote to standard error"
"$game" --version >"$work/out" 2>"$work/err" || fail "--version did not exit 0"
grep -qx 'carrowby [0-9][0-9.]*' "$work/out" || fail "--version said '$(cat "$work/out")'"

# Runs the game with the given arguments to its menu and out again, and
# compares what it wrote on standard error with the expected line (none for
# an empty expectation).
check() {
    expected=$1
    shift
    CARROWBY_SEED=1 sh "$leave" "$game" "$@" >/dev/null 2>"$work/err" || fail "'$*' did not run and end with 0"
    if [ -z "$expected" ]; then
        [ -s "$work/err" ] && fail "'$*' wrote '$(cat "$work/err")'"
    else
        [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$*' wrote not one line: '$(cat "$work/err")'"
        [ "$(cat "$work/err")" = "$expected" ] || fail "'$*' wrote '$(cat "$work/err")', not '$expected'"
    fi
    return 0
}
see=" (see carrowby --help)"
check "" window
check "" fullscreen
check ""
check "carrowby: ignoring the argument 'Window'$see" Window
check "carrowby: ignoring the argument 'foo'$see" foo
check "carrowby: ignoring the argument 'extra'$see" window extra
check "carrowby: ignoring the arguments 'foo', 'window'$see" foo window
check "carrowby: ignoring the argument '--bogus'$see" --bogus
check "carrowby: ignoring the argument 'a\\x0Ab\\x1B[2J'$see" "$(printf 'a\nb\033[2J')"
exit 0
