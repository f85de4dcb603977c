#!/bin/sh
# qz7img's command line: one error line naming the file and the cause with
# status 1, the same message from info and convert when no reader decodes a
# file, and outputs written safely (never over a FIFO, a read-only file or the
# input; the standard output written directly).
img=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d) || exit 1
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work" || exit 1

# A 2 x 1 picture, 24 bits a pixel: red, green.
printf 'BM\076\0\0\0\0\0\0\0\066\0\0\0\050\0\0\0\002\0\0\0\001\0\0\0\001\0\030\0\0\0\0\0\010\0\0\0' >ok.bmp
printf '\023\013\0\0\023\013\0\0\0\0\0\0\0\0\0\0\0\0\377\0\377\0\0\0' >>ok.bmp
head -c 3000 /dev/urandom >random.jpg
printf 'not a picture at all' >text.jpg
mkdir folder
mkfifo fifo
printf 'keep' >readonly.bmp
chmod 444 readonly.bmp
ln ok.bmp hard.bmp
truncate -s 2148000000 big.jpg # sparse: larger than a memory block, taking no space

# status|arguments|text the one error line must hold (empty: no error line)
while IFS='|' read -r status args text; do
    [ -z "$status" ] && continue
    # shellcheck disable=SC2086
    "$img" $args >out.txt 2>err.txt
    got=$?
    [ "$got" -eq "$status" ] || fail "'$args' exited $got, not $status"
    if [ -n "$text" ]; then
        [ "$(wc -l <err.txt)" -eq 1 ] || fail "'$args' did not give one error line: $(cat err.txt)"
        grep -qF "qz7img: $text" err.txt || fail "'$args' said '$(cat err.txt)', not '$text'"
        [ -s out.txt ] && fail "'$args' wrote to standard output"
    fi
done <<'TABLE'
0|info ok.bmp|
1|info random.jpg|random.jpg: no picture could be decoded from the file
1|convert random.jpg out.bmp|random.jpg: no picture could be decoded from the file
1|info text.jpg|text.jpg: no picture could be decoded from the file
1|info missing.gif|missing.gif: No such file or directory
1|info folder|folder: is a directory, not a regular file
1|info fifo|fifo: is a FIFO, not a regular file
1|info big.jpg|big.jpg: is too large (2148000000 bytes; at most 2147483647)
1|convert ok.bmp ok.bmp|ok.bmp: is the same file as the input ok.bmp
1|convert ok.bmp hard.bmp|hard.bmp: is the same file as the input ok.bmp
1|convert ok.bmp fifo|fifo: is a FIFO, not a regular file; it is not replaced
1|convert ok.bmp folder|folder: is a directory, not a regular file; it is not replaced
1|convert ok.bmp readonly.bmp|readonly.bmp: Permission denied
1|convert ok.bmp no/such/out.bmp|no/such/out.bmp: cannot create a file in no/such: No such file or directory
TABLE

[ -e out.bmp ] && fail "a failed convert left out.bmp"
[ -p fifo ] || fail "the FIFO was replaced"
[ "$(cat readonly.bmp)" = keep ] || fail "the read-only file was changed"
ls -a | grep -q '\.tmp$' && fail "a temporary file was left behind"

"$img" info >/dev/null 2>err.txt && fail "info without a file should exit 1"
grep -q '^usage: qz7img' err.txt || fail "info without a file does not show the usage"
"$img" info ok.bmp | grep -q '^width: 2$' || fail "info ok.bmp does not give width 2"
"$img" convert ok.bmp copy.bmp || fail "convert ok.bmp copy.bmp"
"$img" info copy.bmp | grep -q '^height: 1$' || fail "the converted copy does not read back"
"$img" convert ok.bmp /dev/stdout >piped.bmp || fail "convert to /dev/stdout"
cmp -s piped.bmp copy.bmp || fail "the standard output got other bytes than a file"
exit 0
