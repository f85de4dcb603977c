#!/bin/sh
# The duplicate match: its usage errors, the same deal at both tables of a
# pair, equal teams mirroring each other exactly, and the same results for
# any number of worker processes.
sim=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

while IFS='|' read -r args line; do
    [ -z "$args" ] && continue
    # shellcheck disable=SC2086
    "$sim" $args >"$work/out" 2>"$work/err"
    [ $? -eq 1 ] || fail "'$args' should exit 1"
    [ "$(cat "$work/err")" = "$line" ] || fail "'$args' said '$(cat "$work/err")', not '$line'"
done <<'TABLE'
--duplicate 0|carrowby-sim: bad value for --duplicate: 0
--duplicate 2 --team-a strong|carrowby-sim: bad value for --team-a: strong
--duplicate 2 --jobs 0|carrowby-sim: bad value for --jobs: 0
--duplicate 2 --samples 0|carrowby-sim: bad value for --samples: 0
--opponents clever|carrowby-sim: bad value for --opponents: clever
--partner|carrowby-sim: --partner needs a value
--team-a expert|carrowby-sim: --team-a, --team-b, --jobs, --json and --samples need --duplicate
TABLE

# Normal against Normal: the two tables of each deal are the same game with
# the teams' places swapped, so every pair's difference is 0.
"$sim" --duplicate 40 --team-a normal --team-b normal --seed 3 --json >"$work/n1" || fail "normal match"
grep -q '"mean":0,' "$work/n1" || fail "equal Normal teams did not mirror: $(head -c 300 "$work/n1")"
grep -q '"interval":\[0,0\]' "$work/n1" || fail "the interval of equal teams is not 0 to 0"
grep -o '"difference":-*[0-9]*' "$work/n1" | grep -vq '"difference":0$' && fail "a pair of equal teams differs"
# Both tables of every pair were dealt the same cards.
grep -o '"prints":\["[0-9a-f]*","[0-9a-f]*"\]' "$work/n1" | sed 's/"prints":\["\([0-9a-f]*\)","\([0-9a-f]*\)"\]/\1 \2/' |
    while read -r a b; do [ "$a" = "$b" ] || exit 1; done || fail "the two tables of a deal had different cards"
[ "$(grep -o '"prints"' "$work/n1" | wc -l)" -eq 40 ] || fail "not 40 deal pairs"

# Any number of jobs gives the same match.
"$sim" --duplicate 40 --team-a normal --team-b normal --seed 3 --json --jobs 3 >"$work/n3" || fail "3 jobs"
cmp -s "$work/n1" "$work/n3" || fail "3 jobs gave another result than 1"

# Expert against Expert with the same seeds mirrors too (one layout a
# decision keeps it quick); and it is reproducible across job counts.
"$sim" --duplicate 2 --team-a expert --team-b expert --samples 1 --json >"$work/e1" || fail "expert match"
grep -q '"mean":0,' "$work/e1" || fail "equal Expert teams did not mirror: $(head -c 300 "$work/e1")"
"$sim" --duplicate 2 --team-a expert --team-b expert --samples 1 --json --jobs 2 >"$work/e2" || fail "2 jobs"
cmp -s "$work/e1" "$work/e2" || fail "2 jobs gave another Expert result than 1"

# The readable summary names the teams and the interval.
"$sim" --duplicate 4 --team-a normal --team-b normal | grep -q '^A minus B per deal pair 0.0, 95% interval' ||
    fail "the summary does not give the mean and interval"
exit 0
