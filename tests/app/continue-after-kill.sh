#!/bin/sh
# shellcheck disable=SC2317 # the checks are run through within
# A game killed on a real window goes on at the next start: the game starts
# a new game, the player passes at the bid panel, and once the play has
# begun and the table waits for the player's card the program is killed
# (SIGKILL: nothing of its own runs). The next start, with another seed,
# shows the menu; "Continue Game" brings back the same hand and trick as the
# table showed before the kill. Back in the menu, "Start New Game" asks
# first in a box on the table, which Escape answers, and "Exit Game" ends
# the program with status 0. What the window shows is judged from
# screenshots of it. The game runs from a copy of its folder (its settings
# at the quickest pace); the state folder is the one xvfb.sh gives the run.
# Runs on an X display (see xvfb.sh). Usage: continue-after-kill.sh GAME RESOURCE-TREE
game=$1
tree=$2
shots=$(mktemp -d) || exit 1
work=$(mktemp -d) || exit 1
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$shots" "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -n "${KEEP_SHOTS:-}" ] && cp "$shots"/*.png "$KEEP_SHOTS"/ 2>/dev/null
    exit 1
}
for tool in import convert compare; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed" >&2; exit 77; }
done
[ -n "${XDG_STATE_HOME:-}" ] || fail "no state folder of the run's own (see xvfb.sh)"
saved="$XDG_STATE_HOME/carrowby/game.json"
cp "$game" "$work/carrowby" || exit 1
cp -r "$tree" "$work/resource" || exit 1
rm -f "$work/resource/settings/"*
printf 'game_pace="quarter"\n' >"$work/resource/settings/miscpref.txt"

button_y() { echo $((282 + 30 * $1)); }
NEW_GAME=0
CONTINUE=1
EXIT_GAME=5
# The bid panel's "Pass" button.
PASS_X=350
PASS_Y=332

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
shot() { timeout 10 import -window "$win" "$shots/$1.png" 2>/dev/null; }
# The pixels of a rectangle (x y w h) that differ between two shots.
differ() {
    convert "$shots/$1.png" -crop "$5x$6+$3+$4" +repage "$shots/a.png" &&
        convert "$shots/$2.png" -crop "$5x$6+$3+$4" +repage "$shots/b.png" &&
        compare -metric AE "$shots/a.png" "$shots/b.png" null: 2>&1
}
exit_button() {
    convert "$shots/now.png" -crop "150x25+245+$(button_y $EXIT_GAME)" +repage "$shots/$1.png" 2>/dev/null
}
menu_drawn() {
    shot now && exit_button first && [ "$(convert "$shots/first.png" -format '%[fx:standard_deviation>0.02]' info:)" = 1 ]
}
menu_back() {
    shot now && exit_button again && [ "$(compare -metric AE "$shots/first.png" "$shots/again.png" null: 2>&1)" = 0 ]
}
# The player's hand of white faces at the bottom, unchanged over half a
# second: the table waits at a prompt (the quickest pace keeps every pause
# of the computers shorter than that).
hand_shown() {
    [ "$(convert "$shots/$1.png" -crop 220x26+250+450 +repage -fx '(r>0.9&&g>0.9&&b>0.9)?1:0' \
        -format "%[fx:round(mean*w*h)]" info: 2>/dev/null)" -gt 1000 ]
}
table_waits() {
    shot look1 && hand_shown look1 || return 1
    sleep 0.5
    shot look2 && [ "$(differ look1 look2 0 0 640 480)" = 0 ]
}
press() { xdotool mousemove $((X + $1)) $((Y + $2)) mousedown 1 sleep 0.2 mouseup 1; }
key() { xdotool windowfocus "$win" key "$1" 2>/dev/null; }
start() {
    (cd "$work" && CARROWBY_SEED=$1 exec ./carrowby window) &
    pid=$!
    win=
    within 300 find_window || fail "no window named Carrowby"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    within 300 menu_drawn || fail "the main menu never appeared"
}
find_window() {
    win=$(xdotool search --name '^Carrowby$' 2>/dev/null | head -n 1)
    [ -n "$win" ]
}
# Escape until the menu is back, waiting long enough after each that a
# second one never reaches the menu (where it would end the game); a key
# that arrives while the table is busy may be dropped.
back_to_menu() {
    tries=0
    until menu_back; do
        tries=$((tries + 1))
        [ "$tries" -gt 5 ] && fail "Escape did not lead back to the menu"
        key Escape
        within 100 menu_back && break
    done
}
play_begun() { grep -q -e '"event":"discard"' -e '"event":"passout"' "$saved" 2>/dev/null; }

start 1
press 320 "$(button_y $NEW_GAME)"
within 300 table_waits || fail "no bid panel after Start New Game"
press $PASS_X $PASS_Y
within 300 play_begun || fail "the bidding never ended after the player passed"
within 300 table_waits || fail "the table never waited for the player's card"
cp "$shots/look2.png" "$shots/before.png"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=
[ -s "$saved" ] || fail "the killed game left no saved game"

# Another seed: what comes back is the saved game, not a deal of the seed.
start 2
press 320 "$(button_y $CONTINUE)"
within 300 table_waits || fail "no table after Continue Game"
cp "$shots/look2.png" "$shots/after.png"
# The player's hand, the trick in the middle and the score panel.
for area in "240 380 311 96" "190 150 170 170" "15 385 216 86"; do
    # shellcheck disable=SC2086
    d=$(differ before after $area)
    [ "$d" = 0 ] || fail "the continued game shows $d other pixels in ($area) than before the kill"
done

back_to_menu
cp "$shots/now.png" "$shots/menu.png"
press 320 "$(button_y $NEW_GAME)"
sleep 1
shot ask
# The box stands in the middle of the menu, over the top of its column;
# the menu's "Exit Game" below it shows that no new game has begun.
if [ "$(differ menu ask 245 "$(button_y $EXIT_GAME)" 150 25)" != 0 ] ||
    [ "$(differ menu ask 200 200 240 80)" = 0 ]; then
    fail "Start New Game over a game in progress did not ask"
fi
key Escape
within 50 menu_back || fail "Escape did not close the question"
press 320 "$(button_y $EXIT_GAME)"
n=0
while kill -0 "$pid" 2>/dev/null; do
    n=$((n + 1))
    [ "$n" -gt 300 ] && fail "Exit Game did not end the program"
    sleep 0.1
done
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "the game ended with status $status"
[ -n "${KEEP_SHOTS:-}" ] && cp "$shots"/*.png "$KEEP_SHOTS"/
exit 0
