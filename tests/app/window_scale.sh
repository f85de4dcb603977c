#!/bin/sh
# The game's window on a desktop of the X display's size: the first start
# opens at the expected size (the largest whole multiple of 640 x 480 within
# four fifths of the desktop); a window the window manager moved and sized
# is written to miscpref.txt when the game ends and opens there again at the
# next start. The game runs from a copy of its folder, whose settings it may
# write. Runs on an X display (see xvfb.sh).
# Usage: window_scale.sh GAME RESOURCE-TREE WIDTH HEIGHT
game=$1
tree=$2
want_w=$3
want_h=$4
work=$(mktemp -d) || exit 1
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
cp "$game" "$work/carrowby" || exit 1
cp -r "$tree" "$work/resource" || exit 1
rm -f "$work/resource/settings/"*

# Starts the game and sets win to its window once it is shown.
start() {
    "$work/carrowby" window &
    pid=$!
    n=0
    win=
    while [ -z "$win" ]; do
        n=$((n + 1))
        [ "$n" -gt 300 ] && fail "no window within 30 s"
        kill -0 "$pid" 2>/dev/null || fail "the game ended early"
        sleep 0.1
        win=$(xdotool search --onlyvisible --name '^Carrowby$' 2>/dev/null | head -n 1)
    done
    sleep 0.5
}
# The window's client size and place, as "W H X Y".
geometry() {
    xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
        /Width:/{w=$NF} /Height:/{h=$NF} END{print w, h, x, y}'
}
# Ends the game the way the session does (SIGTERM): the game shuts down
# through its own end and saves what it must.
stop() {
    kill -TERM "$pid"
    wait "$pid"
    status=$?
    pid=
    [ "$status" -eq 0 ] || fail "the game ended with status $status"
}

start
set -- $(geometry)
[ "$1 $2" = "$want_w $want_h" ] || fail "the first start opened at $1 x $2, not $want_w x $want_h"
stop
grep -q window_ "$work/resource/settings/miscpref.txt" 2>/dev/null &&
    fail "a window nobody moved was saved: $(cat "$work/resource/settings/miscpref.txt")"

start
xdotool windowmove --sync "$win" 30 40 windowsize --sync "$win" 700 520
sleep 0.5
stop
for line in 'window_x="30"' 'window_y="40"' 'window_width="700"' 'window_height="520"'; do
    grep -qx "$line" "$work/resource/settings/miscpref.txt" ||
        fail "miscpref.txt lacks $line: $(cat "$work/resource/settings/miscpref.txt")"
done

start
set -- $(geometry)
[ "$1 $2 $3 $4" = "700 520 30 40" ] || fail "the next start opened at $*, not 700 520 30 40"
stop
echo "window_scale: ok"
