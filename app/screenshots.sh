#!/bin/sh
# shellcheck disable=SC2317 # the checks are run through within
# Makes the screenshots the metainfo names, from the game itself on a private
# X server: menu.png, the main menu as the game starts, and table.png, the
# card table of the first deal of seed 1 waiting at the player's bid panel.
# Usage: screenshots.sh GAME OUTPUT_DIR
set -u
game=$1
out=$2
case $game in /*) ;; *) game=$(pwd)/$game ;; esac
fail() { echo "screenshots: $*" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ] || [ -z "${SCREENSHOTS_ON_XVFB:-}" ]; then
    command -v xvfb-run >/dev/null 2>&1 || fail "xvfb-run is not installed (scripts/deps)"
    exec env SCREENSHOTS_ON_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" sh "$0" "$game" "$out"
fi
for tool in xdotool import convert compare; do
    command -v $tool >/dev/null 2>&1 || fail "$tool is not installed (scripts/deps)"
done
mkdir -p "$out" || fail "cannot make $out"
work=$(mktemp -d) || exit 1
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Polls up to the given number of tenths of a second for a condition.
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
shot() { timeout 10 import -window "$win" "$work/$1.png" 2>/dev/null; }
# The menu is drawn when its "Exit Game" button (150 x 25 at (245, 420))
# shows more than one colour.
menu_drawn() {
    shot now && [ "$(convert "$work/now.png" -crop 150x25+245+420 +repage -format '%[fx:standard_deviation>0.02]' info:)" = 1 ]
}
# The table waits at the bid panel: two looks a little apart are the same,
# and the player's hand of white card faces lies at the bottom.
table_waits() {
    shot next || return 1
    faces=$(convert "$work/next.png" -crop 220x26+250+450 +repage -fx '(r>0.9&&g>0.9&&b>0.9)?1:0' \
        -format '%[fx:round(mean*w*h)]' info: 2>/dev/null)
    [ "${faces:-0}" -gt 2000 ] || return 1
    if [ -f "$work/last.png" ] && [ "$(compare -metric AE "$work/last.png" "$work/next.png" null: 2>&1)" = 0 ]; then
        return 0
    fi
    mv "$work/next.png" "$work/last.png"
    return 1
}
# Written without the times ImageMagick would record, so that the same game
# gives the same files.
keep() { convert "$work/$1.png" -strip "$out/$2.png" || fail "cannot write $out/$2.png"; }

cd "$work" || exit 1
HOME="$work" XDG_CONFIG_HOME="$work/config" CARROWBY_SEED=1 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    SDL_RENDER_DRIVER=software "$game" window >/dev/null 2>&1 &
pid=$!
win=
find_window() {
    win=$(xdotool search --name '^Carrowby$' 2>/dev/null | head -n 1)
    [ -n "$win" ]
}
within 300 find_window || fail "no window named Carrowby"
eval "$(xdotool getwindowgeometry --shell "$win")"
within 300 menu_drawn || fail "the main menu never appeared"
keep now menu
# "Start New Game", the first of the menu's buttons, held for a few frames.
xdotool mousemove $((X + 320)) $((Y + 282)) mousedown 1 sleep 0.2 mouseup 1
within 600 table_waits || fail "the table never waited at the bid panel"
keep last table
xdotool windowfocus "$win" key Escape 2>/dev/null
sleep 1
xdotool windowfocus "$win" key Escape 2>/dev/null
within 100 sh -c "! kill -0 $pid 2>/dev/null" || true
exit 0
