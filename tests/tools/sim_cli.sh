#!/bin/sh
# The simulator's command line: usage errors exit 1, help exits 0, a seed
# replays the same games, and the trace is one JSON object per line.
sim=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

"$sim" --help >/dev/null || fail "--help should exit 0"
# arguments|the one error line
while IFS='|' read -r args line; do
    [ -z "$args" ] && continue
    # shellcheck disable=SC2086
    "$sim" $args >"$work/out" 2>"$work/err"
    [ $? -eq 1 ] || fail "'$args' should exit 1"
    [ "$(cat "$work/err")" = "$line" ] || fail "'$args' said '$(cat "$work/err")', not '$line'"
    [ -s "$work/out" ] && fail "'$args' wrote to standard output"
done <<'TABLE'
--games x|carrowby-sim: bad value for --games: x
--games 0|carrowby-sim: bad value for --games: 0
--games|carrowby-sim: --games needs a value
--limit 470|carrowby-sim: bad value for --limit: 470
--seed|carrowby-sim: --seed needs a value
--seed -1|carrowby-sim: bad value for --seed: -1
--player human|carrowby-sim: bad value for --player: human
--bogus|carrowby-sim: unknown option --bogus (see carrowby-sim --help)
--check|carrowby-sim: --check needs a value
--check t.jsonl --games 3|carrowby-sim: --check takes only --player, --opponents and --partner
--check t.jsonl --trace|carrowby-sim: --check takes only --player, --opponents and --partner
--check /nonexistent/t.jsonl|carrowby-sim: /nonexistent/t.jsonl: cannot be opened
TABLE
"$sim" --help 2>&1 >/dev/null | grep -q . && fail "--help wrote to standard error"
"$sim" --help | grep -q '^usage: carrowby-sim' || fail "--help does not show the usage"

"$sim" --games 30 --seed 7 | grep -v '^hands per second' >"$work/a" || fail "run a"
"$sim" --games 30 --seed 7 | grep -v '^hands per second' >"$work/b" || fail "run b"
cmp -s "$work/a" "$work/b" || fail "the same seed gave different summaries"
"$sim" --games 30 --seed 8 | grep -v '^hands per second' >"$work/c" || fail "run c"
cmp -s "$work/a" "$work/c" && fail "different seeds gave the same summary"
grep -q '^games  *30$' "$work/a" || fail "summary does not count 30 games"

"$sim" --games 2 --seed 7 --trace >"$work/t1" 2>/dev/null || fail "trace run"
"$sim" --games 2 --seed 7 --trace >"$work/t2" 2>/dev/null || fail "trace run 2"
cmp -s "$work/t1" "$work/t2" || fail "the same seed gave different traces"
[ -s "$work/t1" ] || fail "empty trace"
grep -v -q '^{.*}$' "$work/t1" && fail "a trace line is not one JSON object"
grep -q '"event":"deal"' "$work/t1" || fail "no deal in the trace"
# The random player reaches the paths the computers never take, and every
# step of those games passes the same checks.
"$sim" --player bogus >/dev/null 2>&1
[ $? -eq 1 ] || fail "'--player bogus' should exit 1"
"$sim" --games 300 --seed 3 --player random --trace >"$work/r" 2>"$work/rs" || fail "random player run broke a rule"
grep -q '"event":"contract".*"misere":true' "$work/r" || fail "no misère contract with the random player"
grep -q '"event":"contract","game":[0-9]*,"hand":[0-9]*,"trump":4' "$work/r" || fail "no no-trumps contract"
grep -q '"event":"mulligan".*"seat":0' "$work/r" || fail "no mulligan with the random player"
grep -q '^mulligans ' "$work/rs" || fail "the summary does not count mulligans"

# --solve adds to every score line the declarer's side's double-dummy tricks
# from the first lead (seed 1's first hand: 9, as carrowby-solve --deal 1
# counts them) and changes nothing else; without --trace it has no effect.
"$sim" --games 2 --seed 1 --trace --solve >"$work/solved" 2>/dev/null || fail "--solve run failed"
grep -m1 '"event":"score"' "$work/solved" | grep -q ',"double_dummy":9}$' ||
    fail "seed 1's first score line lacks its double-dummy count of 9"
[ "$(grep -c '"event":"score"' "$work/solved")" -eq "$(grep -c '"double_dummy":[0-9]*}$' "$work/solved")" ] ||
    fail "a score line without its double-dummy count"
"$sim" --games 2 --seed 1 --trace >"$work/plain" 2>/dev/null || fail "plain trace failed"
grep -q double_dummy "$work/plain" && fail "double_dummy without --solve"
sed 's/,"double_dummy":[0-9]*//' "$work/solved" | cmp -s - "$work/plain" || fail "--solve changed the trace"
"$sim" --games 2 --seed 1 --solve | grep -v '^hands per second' >"$work/ssum" || fail "--solve without --trace failed"
"$sim" --games 2 --seed 1 | grep -v '^hands per second' | cmp -s - "$work/ssum" || fail "--solve without --trace changed the summary"

# --check plays a trace again under the same checks: the random player's
# games pass as its seat 0 played them (and fail as the computer rules'),
# standard input is read with -, and a spoilt trick count is the broken hand.
out=$("$sim" --check "$work/r" --player random) || fail "--check refused a sound trace"
echo "$out" | grep -q '^carrowby-sim: .*: 300 games, [0-9]* hands, every one sound$' || fail "--check said '$out'"
"$sim" --check - --player random <"$work/r" >/dev/null || fail "--check - did not read standard input"
"$sim" --check "$work/r" >/dev/null 2>&1
[ $? -eq 2 ] || fail "the random player's bids passed as the computer rules'"
"$sim" --check "$work/solved" >/dev/null || fail "--check refused a trace with double-dummy counts"
sed '0,/"tricks_won":\[/s//"tricks_won":[1/' "$work/t1" >"$work/spoilt"
"$sim" --check "$work/spoilt" >"$work/out" 2>"$work/err"
[ $? -eq 2 ] || fail "a spoilt trick count passed --check"
grep -q '^carrowby-sim: .*spoilt: line [0-9]* (game 1, hand 1): the line differs' "$work/err" ||
    fail "--check said '$(cat "$work/err")' of a spoilt trick count"
exit 0
