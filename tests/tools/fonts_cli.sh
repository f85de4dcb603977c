#!/bin/sh
# qz7fonts' command line: --help prints the usage and nothing else may come
# with it, a font it cannot open is an error, and a standard output that
# cannot be written is an error, each one line on standard error with status 1.
fonts=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
printf 'not a font' >text.ttf
mkfifo fifo.ttf

"$fonts" --help >out.txt 2>err.txt || fail "--help exited $?"
grep -q '^usage: qz7fonts' out.txt || fail "--help did not print the usage: $(cat out.txt)"
[ -s err.txt ] && fail "--help wrote to standard error: $(cat err.txt)"

# status|arguments|text the one error line must hold
while IFS='|' read -r status args text; do
    [ -z "$status" ] && continue
    # shellcheck disable=SC2086
    "$fonts" $args >out.txt 2>err.txt
    got=$?
    [ "$got" -eq "$status" ] || fail "'$args' exited $got, not $status"
    [ "$(wc -l <err.txt)" -eq 1 ] || fail "'$args' did not give one error line: $(cat err.txt)"
    grep -qF "qz7fonts: $text" err.txt || fail "'$args' said '$(cat err.txt)', not '$text'"
    [ -s out.txt ] && fail "'$args' wrote to standard output"
    [ -e page.bmp ] && fail "'$args' wrote a page"
done <<'TABLE'
1|--help extra|--help takes no other arguments (see qz7fonts --help)
1|--save page.bmp --help|--help takes no other arguments
1|--bogus|unknown argument '--bogus'
1|--frames ten|--frames needs a whole number of frames, not 'ten'
1|--font missing.ttf --save page.bmp|missing.ttf: cannot be opened as a TrueType font
1|--font text.ttf --save page.bmp|text.ttf: cannot be opened as a TrueType font
1|--font fifo.ttf --save page.bmp|fifo.ttf: cannot be opened as a TrueType font
TABLE

"$fonts" --help >&- 2>err.txt && fail "--help with standard output closed exited 0"
grep -qF 'qz7fonts: cannot write to the standard output' err.txt || fail "closed output said '$(cat err.txt)'"
if [ -w /dev/full ]; then
    "$fonts" --help >/dev/full 2>err.txt && fail "--help into a full device exited 0"
fi
"$fonts" --save page.bmp 2>err.txt || fail "the default font's page was not saved: $(cat err.txt)"
[ -s page.bmp ] || fail "no page written"
echo "qz7fonts command line: ok"
