#!/bin/sh
# One hand against Expert computer players on a real window: the settings
# make the partner and both opponents Expert, the player passes at the bid
# panel and, at each of its turns, clicks its cards until the table takes
# one. The hand must reach its end (the player's ten cards all played) while
# the window stays open and the program alive through every think, and
# Escape at the next bid panel leads back to the menu, from which "Exit
# Game" ends the program with status 0. The game runs from a copy of its
# folder, whose settings the test writes. Runs on an X display (see xvfb.sh).
# Usage: expert-hand.sh GAME RESOURCE-TREE
game=$1
tree=$2
work=$(mktemp -d) || exit 1
shots=$(mktemp -d) || exit 1
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work" "$shots"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -f "$shots/now.png" ] && cp "$shots/now.png" "${TMPDIR:-/tmp}/expert-hand-failed.png"
    exit 1
}
cp "$game" "$work/carrowby" || exit 1
cp -r "$tree" "$work/resource" || exit 1
mkdir -p "$work/resource/settings"
rm -f "$work/resource/settings/"*
cat >"$work/resource/settings/miscpref.txt" <<'EOF'
partner_level="expert"
opponents_level="expert"
auto_play="true"
game_pace="double"
hand_summary="false"
EOF
# The score summary after the hand is off: the next hand follows at once, as
# the script waits for it.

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
shot() {
    timeout 10 import -window "$win" "$shots/now.png" 2>/dev/null
}
count() {
    convert "$shots/now.png" -crop "$3x$4+$1+$2" +repage -fx "$5" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}
white_pixels() { count "$1" "$2" "$3" "$4" '(r>0.9&&g>0.9&&b>0.9)?1:0'; }
# The player's face-up cards along the bottom of the table.
hand() { white_pixels 250 450 220 26; }
hand_shown() { shot && [ "$(hand)" -gt 1500 ]; }
hand_gone() { shot && [ "$(hand)" -lt 100 ]; }

# A press as a hand makes it, held for a few frames.
click() {
    xdotool mousemove $((X + $1)) $((Y + $2)) mousedown 1 sleep 0.15 mouseup 1
}
# The menu's buttons (150 x 25 at (245, 270 + 30 k)), the bid panel's Pass
# button (at (310, 320) to (390, 345)) and a point of the player's card in
# slot k that no later card covers (the hand starts at (240, 380), 20 apart).
menu_button() { click 320 $((282 + 30 * $1)); }
pass_button() { click 350 332; }
card_slot() { click $((248 + 20 * $1)) 440; }

cd "$work" || exit 1
CARROWBY_SEED=5 "$work/carrowby" window &
pid=$!
win=
find_window() {
    win=$(xdotool search --onlyvisible --name '^Carrowby$' 2>/dev/null | head -n 1)
    [ -n "$win" ]
}
within 300 find_window || fail "no window named Carrowby"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$win")"
menu_button 0
within 600 hand_shown || fail "no hand dealt after Start New Game"

# The player passes, then clicks its cards from the right: a card the rules
# refuse is refused with a message and the next one is tried, a click while
# a computer thinks or a trick is taken only hurries the table. Every Expert
# decides within a few seconds even in a sanitizer build, so the hand ends
# well inside the limit.
start=$(date +%s)
slot=9
until hand_gone; do
    [ $(($(date +%s) - start)) -gt 240 ] && fail "the hand did not end within four minutes"
    kill -0 "$pid" 2>/dev/null || fail "the game ended during the hand"
    pass_button
    card_slot $slot
    slot=$(((slot + 9) % 10))
done

# The next hand's bid panel: Escape leads back to the menu, pressed again if
# it arrived while the table was busy.
menu_drawn() {
    shot && convert "$shots/now.png" -crop "150x25+245+420" +repage "$shots/exit.png" 2>/dev/null &&
        [ "$(convert "$shots/exit.png" -format '%[fx:standard_deviation>0.02]' info:)" = 1 ] &&
        ! [ "$(hand)" -gt 1500 ]
}
# A click aside ends each pause of the score's announcement at once.
aside() { click 600 10; }
next_hand() { hand_shown || { aside; false; }; }
within 600 next_hand || fail "no next hand after the Expert hand"
tries=0
until menu_drawn; do
    tries=$((tries + 1))
    [ "$tries" -gt 20 ] && fail "Escape did not lead back to the menu"
    xdotool windowfocus "$win" key Escape 2>/dev/null
    within 30 menu_drawn && break
done
menu_button 5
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
exit 0
