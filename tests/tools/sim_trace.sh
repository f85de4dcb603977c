#!/bin/sh
# The simulator's trace is a record that later tools read and compare: the
# same seed must give the same bytes, game after game, whatever is rebuilt
# underneath. Each row is a run whose trace digest was taken from a build
# known to be right; a change in any row means a change in what the games
# play, which must be deliberate.
# usage: sim_trace.sh SIMULATOR SEED (the rows of that seed)
sim=$1
only=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# seed|player|games|sha256 of the trace
while IFS='|' read -r seed player count digest; do
    [ -z "$seed" ] && continue
    [ "$seed" = "$only" ] || continue
    "$sim" --games "$count" --seed "$seed" --player "$player" --trace >"$work/t" 2>/dev/null ||
        fail "seed $seed, $player player: the run broke a rule or failed"
    got=$(sha256sum "$work/t" | cut -d' ' -f1)
    [ "$got" = "$digest" ] || fail "seed $seed, $player player, $count games: trace digest $got, not $digest"
done <<'TABLE'
1|computer|200|27fd28ef6b391d52d23dfe3b358cf1069ffae3e2790a3e76125005344fe5a83c
1|random|200|1b28725a0bee64ee9c4479c49dd201fcfef469575139c1aefa392b5022ad1458
2|computer|200|40968a4772bfd8221fb0638e43e6b85d0bab2e59c51879a0dddb64badf7cea57
2|random|200|d71fe6825d2b0e682fb302b312b0a799727ede2348c3931529267ab01f6dd2c5
3|computer|200|fbbd5a7db0cae2281f47c003c9c8a901429c22475c84917ec223cb788237fbbf
3|random|200|9076f927e5046a2439dfc8a776ea33580ec15d5dd7dbb476ebab4f2ffc150c8f
TABLE
exit 0
