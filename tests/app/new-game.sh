#!/bin/sh
# A player's first game on a real window: the game starts at its menu, a
# click on "Start New Game" brings up the card table with the message strip
# and the hands, Escape at the bid panel leads back to the menu, and a click
# on "Exit Game" ends the program with status 0. What the window shows is
# judged from screenshots of it.
# Runs on an X display (see xvfb.sh). Usage: new-game.sh GAME
game=$1
case $game in /*) ;; *) game=$(pwd)/$game ;; esac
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
    exit 1
}

# The menu buttons are 150 x 25 at (245, 270 + 30 k); these are their centres.
button_x=320
button_y() { echo $((282 + 30 * $1)); }
NEW_GAME=0
EXIT_GAME=5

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

# The window as it is now. An X server can hold a request for a window that
# goes away, so the capture has a time limit of its own.
shot() {
    timeout 10 import -window "$win" "$shots/now.png" 2>/dev/null
}
# The number of pixels of the rectangle (x, y, w, h) of the last shot that
# satisfy an ImageMagick expression.
count() {
    convert "$shots/now.png" -crop "$3x$4+$1+$2" +repage -fx "$5" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}
# Text on the table: bright, or the black outline around letters. The cloth
# is neither.
text_pixels() { count "$1" "$2" "$3" "$4" 'r>0.6||(r+g+b)<0.15?1:0'; }
# The white of card faces.
white_pixels() { count "$1" "$2" "$3" "$4" '(r>0.9&&g>0.9&&b>0.9)?1:0'; }

# The menu is up when the "Exit Game" button shows what it showed at the
# first frame of the menu (the tumbling cards never reach it).
exit_button() {
    convert "$shots/now.png" -crop "150x25+245+$((270 + 30 * EXIT_GAME))" +repage "$shots/$1.png" 2>/dev/null
}
menu_drawn() {
    shot && exit_button first && [ "$(convert "$shots/first.png" -format '%[fx:standard_deviation>0.02]' info:)" = 1 ]
}
menu_back() {
    shot && exit_button again &&
        [ "$(compare -metric AE "$shots/first.png" "$shots/again.png" null: 2>&1)" = 0 ]
}
# The card table: the message strip holds a message, which begins at its left
# end, and the player's hand of face-up cards lies at the bottom. On the menu
# both places show the cloth: the title starts further right, the buttons end
# above the hand's lower edge, and the tumbling cards keep to the sides.
strip() { text_pixels 0 30 120 30; }
hand() { white_pixels 250 450 220 26; }
table_drawn() {
    shot && [ "$(strip)" -gt 100 ] && [ "$(hand)" -gt 2000 ]
}
# The table waits at a prompt: it is drawn and unchanged since the last look.
table_waits() {
    table_drawn || return 1
    mv "$shots/now.png" "$shots/next.png"
    if [ -f "$shots/last.png" ] &&
        [ "$(compare -metric AE "$shots/last.png" "$shots/next.png" null: 2>&1)" = 0 ]; then
        return 0
    fi
    mv "$shots/next.png" "$shots/last.png"
    return 1
}

# A press as a hand makes it: the button stays down for a few frames, since
# the game looks at the mouse once a frame.
click_button() {
    xdotool mousemove $((X + button_x)) $((Y + $(button_y "$1"))) mousedown 1 sleep 0.2 mouseup 1
}

cd "$work" || exit 1
"$game" window &
pid=$!

win=
find_window() {
    win=$(xdotool search --name '^Carrowby$' 2>/dev/null | head -n 1)
    [ -n "$win" ]
}
within 300 find_window || fail "no window named Carrowby"
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "the window is ${WIDTH}x$HEIGHT, not 640x480"
within 300 menu_drawn || fail "the main menu never appeared"

click_button $NEW_GAME
within 600 table_waits ||
    fail "no table after Start New Game: $(strip) pixels of text in the strip, $(hand) of card faces"

# Escape at the bid panel leaves the hand for the menu. A key that arrives
# while the table is busy may be dropped, so it is pressed again until the
# menu is back, waiting long enough each time that a second Escape never
# reaches the menu (where it would end the game).
tries=0
until menu_back; do
    tries=$((tries + 1))
    [ "$tries" -gt 5 ] && fail "Escape did not lead back to the menu"
    xdotool windowfocus "$win" key Escape 2>/dev/null
    within 100 menu_back && break
done

click_button $EXIT_GAME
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
