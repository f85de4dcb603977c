#!/bin/sh
# The review of a hand on a real window: the player passes and plays a hand
# by clicking its cards, presses V once its last card is down, and the
# review of that hand opens in the pause after the score. The arrow keys
# step it from the deal to the first trick, the second and (End) the last,
# each step drawing the trick's cards and the solver's verdict under them;
# Escape gives the table back for the next deal, Escape there leads to the
# menu and "Exit Game" ends the program with status 0. The game runs from a
# copy of its folder, whose settings the test writes. With REVIEW_SHOTS set
# to a folder the screenshots of the steps are kept there.
# Runs on an X display (see xvfb.sh). Usage: review-hand.sh GAME RESOURCE-TREE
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
    [ -f "$shots/now.png" ] && cp "$shots/now.png" "${TMPDIR:-/tmp}/review-hand-failed.png"
    exit 1
}
cp "$game" "$work/carrowby" || exit 1
cp -r "$tree" "$work/resource" || exit 1
mkdir -p "$work/resource/settings"
rm -f "$work/resource/settings/"*
cat >"$work/resource/settings/miscpref.txt" <<'EOF'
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
keep() {
    cp "$shots/now.png" "$shots/$1.png"
    [ -n "${REVIEW_SHOTS:-}" ] && cp "$shots/now.png" "$REVIEW_SHOTS/$1.png"
    return 0
}
count() {
    convert "$shots/now.png" -crop "$3x$4+$1+$2" +repage -fx "$5" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}
white_pixels() { count "$1" "$2" "$3" "$4" '(r>0.9&&g>0.9&&b>0.9)?1:0'; }
# Grey stone, neither the green cloth nor a white card face.
stone_pixels() { count "$1" "$2" "$3" "$4" '(abs(r-g)<0.12&&abs(g-b)<0.12&&r>0.3&&r<0.85)?1:0'; }
# The verdicts' lettering: green, or the red of a card that lost a trick.
verdict_pixels() { count "$1" "$2" "$3" "$4" '((g>0.8&&r<0.3&&b<0.3)||(r>0.9&&g<0.4&&b<0.4))?1:0'; }
hand() { white_pixels 250 450 220 26; }
hand_shown() { shot && [ "$(hand)" -gt 1500 ]; }
hand_gone() { shot && [ "$(hand)" -lt 100 ]; }
# The review's panel of verdicts along the bottom, where the table shows
# only cloth once the player's hand is played out.
review_up() { shot && [ "$(stone_pixels 300 425 320 40)" -gt 6000 ]; }
review_gone() { shot && [ "$(stone_pixels 300 425 320 40)" -lt 1000 ]; }
# The row of the trick's cards (or of the kitty and the discards) in the
# middle, as it stands now, against a step kept before.
middle() { convert "$shots/now.png" -crop "420x100+95+190" +repage "$shots/middle-$1.png"; }
changed_from() {
    shot && middle now && [ "$(compare -metric AE "$shots/middle-$1.png" "$shots/middle-now.png" null: 2>&1)" != 0 ]
}

click() {
    xdotool mousemove $((X + $1)) $((Y + $2)) mousedown 1 sleep 0.15 mouseup 1
}
key() { xdotool windowfocus "$win" key "$1" 2>/dev/null; }
menu_button() { click 320 $((282 + 30 * $1)); }
pass_button() { click 350 332; }
card_slot() { click $((248 + 20 * $1)) 440; }

cd "$work" || exit 1
XDG_STATE_HOME="$work/state" CARROWBY_SEED=3 "$work/carrowby" window &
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

# The player passes and clicks its cards from the right until the table
# takes one. V after each round waits in the keyboard's buffer once the last
# card is down (the card prompt takes it for nothing before), so the pause
# after the score finds it there.
start=$(date +%s)
slot=9
until hand_gone; do
    [ $(($(date +%s) - start)) -gt 200 ] && fail "the hand did not end within 200 s"
    pass_button
    card_slot $slot
    key v
    slot=$(((slot + 9) % 10))
done
within 300 review_up || fail "no review after the hand"
sleep 0.3
shot && keep deal && middle deal

key Right
within 100 changed_from deal || fail "Right did not step to the first trick"
sleep 0.3
shot && keep trick1 && middle trick1
[ "$(verdict_pixels 95 290 420 20)" -gt 80 ] || fail "no verdict under the first trick's cards"
key Right
within 100 changed_from trick1 || fail "Right did not step to the second trick"
sleep 0.3
shot && keep trick2 && middle trick2
key End
within 100 changed_from trick2 || fail "End did not step to the last trick"
sleep 0.3
shot && keep trick10
[ "$(verdict_pixels 95 290 420 20)" -gt 80 ] || fail "no verdict under the last trick's cards"

key Escape
within 100 review_gone || fail "Escape did not close the review"

# The next hand's bid panel: Escape leads back to the menu, pressed again if
# it arrived while the table was busy.
menu_drawn() {
    shot && convert "$shots/now.png" -crop "150x25+245+420" +repage "$shots/exit.png" 2>/dev/null &&
        [ "$(convert "$shots/exit.png" -format '%[fx:standard_deviation>0.02]' info:)" = 1 ] &&
        ! [ "$(hand)" -gt 1500 ]
}
within 600 hand_shown || fail "no next hand after the review"
tries=0
until menu_drawn; do
    tries=$((tries + 1))
    [ "$tries" -gt 8 ] && fail "Escape did not lead back to the menu"
    key Escape
    within 100 menu_drawn && break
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
