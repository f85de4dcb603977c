#!/bin/sh
# CARROWBY_SEED takes plain decimal digits that fit 64 bits; anything else is
# reported on one line and the clock seeds the game instead. Either way the
# program runs and ends with 0.
# Runs on an X display (see xvfb.sh); leave is the script that ends the game
# from its menu.
leave=$1
game=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
err=$(mktemp) || exit 1
trap 'rm -f "$err"' EXIT
# value|reported (1) or taken (0)
while IFS='|' read -r value reported; do
    [ -z "$reported" ] && continue
    CARROWBY_SEED="$value" sh "$leave" "$game" window 2>"$err" >/dev/null ||
        fail "'$value' did not run"
    count=$(grep -c 'CARROWBY_SEED is not a number' "$err")
    [ "$count" -eq "$reported" ] || fail "'$value': reported $count times, expected $reported: $(cat "$err")"
done <<'TABLE'
0|0
42|0
18446744073709551615|0
00000000000000000000000042|0
18446744073709551616|1
99999999999999999999|1
-1|1
+5|1
 5|1
5 |1
5x|1
0x10|1
|1
TABLE
exit 0
