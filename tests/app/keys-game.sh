#!/bin/sh
# A whole game played by ear and by keys alone, as a player who cannot see
# the table plays it: no mouse event at all. The game runs from a copy of
# its folder at the quickest pace with a stand-in for speech-dispatcher's
# library (which writes what the game says to a file) and speech on; the
# options screen is walked by keys and by ear to its speech row, and the
# game is started from the main menu by keys. Then the test answers what it hears: at "Place a bid" it bids
# eight hearts (H, 8, Enter), and passes (P) when it hears that refused; at
# "Discard ..." it discards its first card (Right, Enter); at "Play A Card"
# it plays its first playable card (Right, Enter), until it hears "YOU HAVE
# WON!" or "YOU HAVE LOST!", and Space after each hand's score takes the
# summary of the hand away. The hand records of that game must be the lines
# the simulator writes for the same seed with a player of the same rules,
# apart from the times and the names of the seats' kinds.
# Runs on an X display (see xvfb.sh).
# Usage: keys-game.sh GAME SIM RESOURCE-TREE SPEECH-LIBRARY-FOLDER SEED
game=$1
sim=$2
tree=$3
speech=$4
seed=$5
work=$(mktemp -d) || exit 1
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
heard=$work/heard.txt
fail() {
    echo "FAIL: $*" >&2
    echo "--- the last things said:" >&2
    tail -n 20 "$heard" >&2
    cp "$heard" "${TMPDIR:-/tmp}/keys-game-heard.txt" 2>/dev/null
    exit 1
}
cp "$game" "$work/carrowby" || exit 1
cp -r "$tree" "$work/resource" || exit 1
mkdir -p "$work/resource/settings" "$work/state"
rm -f "$work/resource/settings/"*
printf 'game_pace="quarter"\nspeech="true"\n' >"$work/resource/settings/miscpref.txt"
: >"$heard"

cd "$work" || exit 1
env CARROWBY_SEED="$seed" CARROWBY_HEARD="$heard" XDG_STATE_HOME="$work/state" \
    LD_LIBRARY_PATH="$speech${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" ./carrowby window &
pid=$!

win=
find_window() {
    win=$(xdotool search --name '^Carrowby$' 2>/dev/null | head -n 1)
    [ -n "$win" ]
}
n=0
until find_window; do
    n=$((n + 1))
    [ "$n" -gt 300 ] && fail "no window named Carrowby"
    sleep 0.1
done
keys() { xdotool windowfocus "$win" key --delay 60 "$@" 2>/dev/null; }

# The lines said so far; new ones are taken one at a time.
said=0
next_line() {
    total=$(wc -l <"$heard")
    [ "$total" -gt "$said" ] || return 1
    said=$((said + 1))
    line=$(sed -n "${said}p" "$heard")
    return 0
}
# Waits up to the given tenths of a second for a line matching the pattern.
hear() {
    limit=$1
    pattern=$2
    t=0
    while :; do
        while next_line; do
            case $line in $pattern) return 0 ;; esac
        done
        t=$((t + 1))
        [ "$t" -ge "$limit" ] && return 1
        kill -0 "$pid" 2>/dev/null || fail "the game ended early"
        sleep 0.1
    done
}

# The menu takes keys once it has drawn; O opens the options, where the
# arrows walk the focus up from "Continue", each choice said as it comes,
# until the speech row is heard as it stands.
sleep 3
keys o
sleep 1.5
tries=0
until grep -q '^Speech: Everything, chosen' "$heard"; do
    tries=$((tries + 1))
    [ "$tries" -gt 15 ] && fail "the options screen never said its speech row"
    keys Up
    sleep 0.5
done
keys Escape
sleep 1
# Down shows the menu's focus and moves it on, each button said as the
# focus comes to it; Enter on "Start New Game" starts the game.
tries=0
until tail -n 1 "$heard" | grep -q '^Start New Game$'; do
    tries=$((tries + 1))
    [ "$tries" -gt 12 ] && fail "the menu's focus never came to Start New Game"
    keys Down
    sleep 0.7
done
said=$(wc -l <"$heard")
keys Return
hear 100 'Shuffling*' || fail "Enter on Start New Game started no game"

outcome=
while [ -z "$outcome" ]; do
    hear 1200 '*' || fail "nothing more was said in two minutes"
    case $line in
    'Place a bid') keys h 8 Return ;;
    'Cannot place bid') keys p ;;
    'Discard '*) keys Right Return ;;
    'Play A Card') keys Right Return ;;
    'Cannot play this') fail "a card was refused" ;;
    # The score's summary after a hand stays until a key.
    'You made the bid!' | 'You lost the bid!' | 'Opponent made bid' | 'Opponent lost bid' | 'No winner'*)
        sleep 1
        keys space ;;
    'YOU HAVE WON!' | 'YOU HAVE LOST!') outcome=$line ;;
    esac
done
echo "$outcome"
grep -q '^Discard' "$heard" || fail "the player never discarded; choose another seed"

# Any key ends the celebration; Escape leaves for the menu and then ends
# the program from it.
tries=0
while kill -0 "$pid" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -gt 60 ] && fail "the game did not end by Escape from its menu"
    keys space
    sleep 0.5
    keys Escape
    sleep 1
done
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "the game ended with status $status"

# The same seed headless, the player by the same rules.
records=$work/state/carrowby/hands.jsonl
[ -s "$records" ] || fail "no hand records at $records"
"$sim" --games 1 --seed "$seed" --player first --trace >"$work/sim.jsonl" 2>"$work/sim.err" ||
    fail "the simulator failed: $(cat "$work/sim.err")"
# The game line carries the generator's state and the program's own fields,
# the end line a time; without them every line must be the same.
strip() { grep -v '"event":"game"' "$1" | sed 's/,"time":[0-9]*//'; }
strip "$records" >"$work/a"
strip "$work/sim.jsonl" >"$work/b"
if ! cmp -s "$work/a" "$work/b"; then
    diff "$work/a" "$work/b" | head -n 20 >&2
    fail "the game played by keys is not the game the simulator plays for seed $seed"
fi
echo "$(wc -l <"$work/a") hand lines as headless; $(wc -l <"$heard") lines said"
cp "$heard" "${TMPDIR:-/tmp}/keys-game-heard.txt" 2>/dev/null
exit 0
