#!/bin/sh
# A library error that escapes the game ends in the error report: the error's
# own description (the text of its code in front of its message), the game's
# two added lines, and exit status 217. The program runs from a copy of the
# build beside a copy of the resource tree in which one file is damaged, on
# SDL's headless driver, where the report's box falls back to stderr.
# Usage: guard_test.sh GAME RESOURCE_TREE
game=$1
tree=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$game" ] && [ -d "$tree" ] || fail "usage: guard_test.sh GAME RESOURCE_TREE"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
support="Please contact support@carrowby.org with the above details."

# damage|file|description line (the first line of the report's description)|its second line, if given
while IFS='|' read -r damage file description second; do
    [ -z "$damage" ] && continue
    rm -rf "$work/run"
    mkdir "$work/run" && cp "$game" "$work/run/carrowby" && cp -R "$tree" "$work/run/resource" ||
        fail "cannot copy the program"
    target="$work/run/resource/$file"
    case $damage in
    missing) rm -f "$target" ;;
    garbage) printf 'QZ7garbage' >"$target" ;;
    cut) head -c 20 "$tree/$file" >"$target" ;;
    fifo) rm -f "$target" && mkfifo "$target" ;;
    # A frame header of 4096 x 4096 behind a 4 KB comment, nothing else.
    huge) { printf '\377\330\377\376\020\002'; head -c 4096 /dev/zero | tr '\0' ' '
            printf '\377\300\000\013\010\020\000\020\000\001\001\021\000\377\331'; } >"$target" ;;
    *) fail "unknown damage $damage" ;;
    esac
    status=0
    (cd "$work" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy CARROWBY_SEED=1 \
        timeout 60 "$work/run/carrowby" window) >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 217 ] || fail "$damage $file: exit status $status, expected 217: $(cat "$work/err")"
    # The description follows its heading line; the game's lines follow the
    # error's message after one blank line.
    sed -n '/^Description: $/,/^File: /p' "$work/err" >"$work/description"
    [ "$(sed -n 2p "$work/description")" = "$description" ] ||
        fail "$damage $file: description begins '$(sed -n 2p "$work/description")', expected '$description'"
    [ -z "$second" ] || [ "$(sed -n 3p "$work/description")" = "$second" ] ||
        fail "$damage $file: description goes on '$(sed -n 3p "$work/description")', expected '$second'"
    # Every report of the game is titled after it.
    grep -qx "Carrowby Application error" "$work/err" || fail "$damage $file: the report is not titled Carrowby"
    grep -qx "There has been an error within the Carrowby program." "$work/description" ||
        fail "$damage $file: no explanation line: $(cat "$work/err")"
    grep -qx "$support" "$work/description" || fail "$damage $file: no contact line: $(cat "$work/err")"
    awk 'prev == "" && $0 == "There has been an error within the Carrowby program." { ok = 1 }
        { prev = $0 } END { exit !ok }' "$work/description" ||
        fail "$damage $file: the explanation does not follow the message after a blank line"
done <<'TABLE'
missing|misc/cardfram.gif|The specified file could not be found.
garbage|misc/cardfram.gif|The specified file is of an unrecognised type.
garbage|misc/cardface.qz7|Illegal FilePack header: QZ7garbage
cut|misc/cardface.qz7|FilePack resource/misc/cardface.qz7: the header is cut short at 20 bytes
missing|misc/cardface.qz7|The specified file could not be found.|resource/misc/cardface.qz7: the card package is missing
fifo|misc/cardface.qz7|resource/misc/cardface.qz7: is a FIFO, not a regular file
missing|misc/epic.ttf|Unable to load required font files|resource/misc/epic.ttf: No such file or directory
fifo|misc/fundamnt.ttf|Unable to load required font files|resource/misc/fundamnt.ttf: is a FIFO, not a regular file
huge|misc/stones.jpg|resource/misc/stones.jpg: the picture is 4096 x 4096 pixels, larger than the 2048 x 2048 allowed here
TABLE
echo "the error report ends each damaged start with 217"
