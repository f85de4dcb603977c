#!/bin/sh
# The simulator's command line: usage errors exit 1, help exits 0, a seed
# replays the same games, and the trace is one JSON object per line.
sim=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

"$sim" --help >/dev/null || fail "--help should # The random player reaches the paths the computers never take, and every
# step of those games passes the same checks.
"$sim" --player bogus >/dev/null 2>&1
[ $? -eq 1 ] || fail "'--player bogus' should exit 1"
"$sim" --games 300 --seed 3 --player random --trace >"$work/r" 2>"$work/rs" || fail "random player run broke a rule"
grep -q '"event":"contract".*"misere":true' "$work/r" || fail "no misère contract with the random player"
grep -q '"event":"contract","game":[0-9]*,"hand":[0-9]*,"trump":4' "$work/r" || fail "no no-trumps contract"
grep -q '"event":"mulligan".*"seat":0' "$work/r" || fail "no mulligan with the random player"
grep -q '^mulligans ' "$work/rs" || fail "the summary does not count mulligans"
exit 0"
for args in "--games x" "--games" "--limit 470" "--seed" "--bogus"; do
    "$sim" $args >/dev/null 2>&1
    [ $? -eq 1 ] || fail "'$args' should exit 1"
done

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
exit 0
