#!/bin/sh
# F1 and F2 at the bid panel under a window manager of today's desktops: F1
# fills the desktop in its own mode (no mode change), with the frame at the
# largest whole multiple that fits, centred between black bars; F2 gives the
# window back at its size and place. Without a window manager the X server
# grants every size at once, so this is the test that shows the game asking
# the manager and following what it is given. Skipped (77) when openbox is
# not installed. Runs on an X display of 1920 x 1080 (see xvfb.sh).
# The game runs from a copy of its folder, whose settings it writes when it
# ends. Usage: fullscreen_wm.sh GAME RESOURCE-TREE
game=$1
tree=$2
command -v openbox >/dev/null 2>&1 || { echo "openbox is not installed" >&2; exit 77; }
work=$(mktemp -d) || exit 1
pid=
wm=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
within() {
    limit=$1
    shift
    n=0
    until "$@"; do
        n=$((n + 1))
        [ "$n" -ge "$limit" ] && return 1
        kill -0 "$pid" 2>/dev/null || fail "the game ended early"
        sleep 0.1
    done
}

HOME="$work" openbox --sm-disable >"$work/wm.log" 2>&1 &
wm=$!
sleep 1

shot() { timeout 10 import -window root "$work/now.png" 2>/dev/null; }
# Pixels of the rectangle (x, y, w, h) of the last shot that satisfy an
# ImageMagick expression.
count() {
    convert "$work/now.png" -crop "$3x$4+$1+$2" +repage -fx "$5" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}
geometry() {
    xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
        /Width:/{w=$NF} /Height:/{h=$NF} END{print w, h, x, y}'
}
# The player's face-up hand lies at the bottom of the frame whose top left is
# (x, y) at scale s, once the table waits at the bid panel.
hand_at() { shot && [ "$(count $(($1 + 250 * $3)) $(($2 + 450 * $3)) $((220 * $3)) $((26 * $3)) \
    '(r>0.9&&g>0.9&&b>0.9)?1:0')" -gt $((2000 * $3 * $3)) ]; }
find_window() {
    win=$(xdotool search --onlyvisible --name '^Carrowby$' 2>/dev/null | head -n 1)
    [ -n "$win" ]
}
is_size() { set -- $(geometry) "$@"; [ "$1 $2" = "$5 $6" ]; }

cp "$game" "$work/carrowby" || exit 1
cp -r "$tree" "$work/resource" || exit 1
rm -f "$work/resource/settings/"*
cd "$work" || exit 1
HOME="$work" XDG_CONFIG_HOME="$work/config" CARROWBY_SEED=1 "$work/carrowby" window &
pid=$!
within 300 find_window || fail "no window named Carrowby"
sleep 1
set -- $(geometry)
[ "$1 $2" = "640 480" ] || fail "the window opened at $1 x $2"
x=$3
y=$4
xdotool mousemove $((x + 320)) $((y + 282)) mousedown 1 sleep 0.2 mouseup 1
within 600 hand_at "$x" "$y" 1 || fail "the table never came up at the bid panel"

# A key sent while the window manager is still placing the window can miss
# it, so each key is sent again until the window answers, a few times at most.
press_until() {
    key=$1
    shift
    tries=0
    until within 100 "$@"; do
        tries=$((tries + 1))
        [ "$tries" -ge 3 ] && return 1
        xdotool windowfocus "$win" key "$key" 2>/dev/null
    done
}
xdotool windowfocus "$win" key F1 2>/dev/null
press_until F1 is_size 1920 1080 || fail "F1 left the window at $(geometry)"
set -- $(geometry)
[ "$3 $4" = "0 0" ] || fail "the full screen starts at $3, $4"
# 1080 rows hold two frames' height: 1280 x 960 at (320, 60).
within 300 hand_at 320 60 2 || fail "the full screen does not show the table at 2x"
[ "$(count 0 0 320 1080 '(r+g+b)<0.01?1:0')" = $((320 * 1080)) ] || fail "the left bar is not black"
[ "$(count 0 0 1920 60 '(r+g+b)<0.01?1:0')" = $((1920 * 60)) ] || fail "the top bar is not black"

xdotool windowfocus "$win" key F2 2>/dev/null
press_until F2 is_size 640 480 || fail "F2 left the window at $(geometry)"
set -- $(geometry)
[ "$3 $4" = "$x $y" ] || fail "F2 gave the window back at $3, $4, not $x, $y"
within 300 hand_at "$x" "$y" 1 || fail "the window does not show the table after F2"
echo "fullscreen_wm: ok"
exit 0
