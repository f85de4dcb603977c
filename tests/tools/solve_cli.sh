#!/bin/sh
# The solving tool's command line: a seed's hand and a JSON position are
# solved, and every bad input is one line on standard error with status 1.
solve=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

"$solve" --help | grep -q '^usage: carrowby-solve' || fail "--help does not show the usage"
"$solve" --deal 1 >"$work/deal" || fail "--deal 1 failed"
head -1 "$work/deal" | grep -q '^7 Diamonds by seat 1; seat 1 to play, 10 tricks left$' ||
    fail "--deal 1 is not the simulator's first hand: $(head -1 "$work/deal")"
[ "$(grep -c '^side [01]: [0-9]* tricks to come, [0-9]* in all$' "$work/deal")" -eq 2 ] || fail "no count per side"
[ "$(grep -c '^card [0-9]* (.*): [0-9]*$' "$work/deal")" -eq 10 ] || fail "not one line per legal card"

# The bower finesse of the solver's tests, with the trick under way and read
# from standard input: spades trump, seat 0 has led the 5 of spades.
echo '{"trump":0,"declarer":0,"tricks":6,"leader":0,"plays":[{"seat":0,"card":0}],
 "hands":[[2],[16,3],[6,9],[39,40]],"tricks_won":[4,4]}' | "$solve" - >"$work/out" || fail "JSON position failed"
cat >"$work/want" <<'WANT'
6 Spades by seat 0; seat 1 to play, 2 tricks left
side 0: 2 tricks to come, 6 in all
side 1: 0 tricks to come, 4 in all
card 3 (8 Spades): 0
card 16 (11 Clubs): 0
WANT
cmp -s "$work/out" "$work/want" || fail "JSON position answered $(cat "$work/out")"

# input|the one error line
while IFS='|' read -r input line; do
    [ -z "$input" ] && continue
    printf '%s' "$input" >"$work/in.json"
    "$solve" "$work/in.json" >"$work/o" 2>"$work/e"
    [ $? -eq 1 ] || fail "'$input' should exit 1"
    [ "$(cat "$work/e")" = "$line" ] || fail "'$input' said '$(cat "$work/e")', not '$line'"
    [ -s "$work/o" ] && fail "'$input' wrote to standard output"
done <<'TABLE'
{"trump":0,|carrowby-solve: bad JSON: byte 11: a member name must be a string
[1,2]|carrowby-solve: the position must be a JSON object
{"trump":0}|carrowby-solve: the position needs "trump" and "hands"
{"trump":0,"hands":[[],[],[]]}|carrowby-solve: "hands" must hold four hands
{"trump":0,"hands":[[1],[2],[3],[43]]}|carrowby-solve: hand 3 holds a value that is not a card 0-42
{"trump":0,"hands":[[1],[2],[3],[1]]}|carrowby-solve: card 1 is held twice
{"trump":0,"hands":[[1,5],[2],[3],[4]]}|carrowby-solve: seat 1 holds 1 cards, not 2
{"trump":0,"hands":[[1],[2],[3],[4]],"plays":[{"seat":0,"card":1}]}|carrowby-solve: card 1 is held twice
{"trump":0,"hands":[[],[2],[3],[4]],"plays":[{"seat":1,"card":5}]}|carrowby-solve: seat 1 has played to the trick out of turn
{"trump":4,"hands":[[1],[2],[3,5],[4,6]],"plays":[{"seat":0,"card":0},{"seat":1,"card":35}]}|carrowby-solve: seat 1 played 35 but could follow suit
{"trump":4,"hands":[[1],[2],[3],[4]],"plays":[{"seat":0,"card":5},{"seat":0,"card":6}]}|carrowby-solve: seat 0 plays twice to the trick
{"trump":9,"hands":[[1],[2],[3],[4]]}|carrowby-solve: trump 9 is not a suit 0-4
{"trump":0.5,"hands":[[1],[2],[3],[4]]}|carrowby-solve: "trump" must be a whole number
{"trump":0,"misere":1,"hands":[[1],[2],[3],[4]]}|carrowby-solve: "misere" must be true or false
{"trump":0,"hands":[[],[],[],[]]}|carrowby-solve: no cards are left to play
TABLE
"$solve" "$work/missing.json" 2>"$work/e" && fail "a missing file should fail"
[ "$(cat "$work/e")" = "carrowby-solve: $work/missing.json: cannot be opened" ] || fail "missing file: $(cat "$work/e")"
"$solve" --deal x 2>"$work/e" && fail "--deal x should fail"
[ "$(cat "$work/e")" = "carrowby-solve: --deal needs a seed, a whole number 0 or more" ] || fail "--deal x: $(cat "$work/e")"
"$solve" 2>"$work/e" && fail "no argument should fail"
[ "$(cat "$work/e")" = "carrowby-solve: no position given (see carrowby-solve --help)" ] || fail "no argument: $(cat "$work/e")"
exit 0
