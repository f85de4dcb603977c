#!/bin/sh
# qz7demo's command line: usage errors are one line on standard error with
# exit status 1, help goes to standard output, a run on the headless driver
# the environment names ends after its frames, and without a display the
# program ends with the error report's status instead of running unseen.
demo=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
headless="timeout 20 env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QZ7_NO_VSYNC=1"

# arguments|the one error line
while IFS='|' read -r args line; do
    [ -z "$args" ] && continue
    # shellcheck disable=SC2086
    $headless "$demo" $args >"$work/out" 2>"$work/err"
    [ $? -eq 1 ] || fail "'$args' should exit 1"
    [ "$(cat "$work/err")" = "$line" ] || fail "'$args' said '$(cat "$work/err")', not '$line'"
    [ -s "$work/out" ] && fail "'$args' wrote to standard output"
done <<'TABLE'
--bogus|qz7demo: unknown argument '--bogus' (qz7demo --help shows the usage)
window extra|qz7demo: unknown argument 'extra' (qz7demo --help shows the usage)
--frames|qz7demo: --frames wants a value (qz7demo --help shows the usage)
--frames 0|qz7demo: --frames wants a whole number of frames above 0, not '0' (qz7demo --help shows the usage)
--frames 12x|qz7demo: --frames wants a whole number of frames above 0, not '12x' (qz7demo --help shows the usage)
--frames -3|qz7demo: --frames wants a whole number of frames above 0, not '-3' (qz7demo --help shows the usage)
--page nowhere|qz7demo: there is no page 'nowhere' (qz7demo --help shows the usage)
--autoplay|qz7demo: unknown argument '--autoplay' (qz7demo --help shows the usage)
gui --bogus|qz7demo: unknown argument '--bogus' (qz7demo --help shows the usage)
gui --shot|qz7demo: --shot wants a value (qz7demo --help shows the usage)
TABLE

"$demo" --help >"$work/out" 2>"$work/err" || fail "--help should exit 0"
[ -s "$work/err" ] && fail "--help wrote to standard error"
grep -q '^usage: qz7demo' "$work/out" || fail "--help does not show the usage"
grep -q 'F1 *platform' "$work/out" || fail "--help does not list the pages"

for args in "--frames 5" "--frames 5 --still" "--page platform --frames 2" "gui --autoplay --frames 3"; do
    # shellcheck disable=SC2086
    $headless "$demo" $args >"$work/out" 2>&1 || fail "'$args' on the offscreen driver: $(cat "$work/out")"
done

timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
    "$demo" --frames 5 >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 217 ] || fail "without a display the demo ended with $status, not 217"
grep -q '^Required graphical driver support not found or accessible.$' "$work/err" ||
    fail "without a display the report does not name the driver error: $(cat "$work/err")"
grep -q '^No display: neither DISPLAY nor WAYLAND_DISPLAY is set$' "$work/err" ||
    fail "the report does not say why: $(cat "$work/err")"
# Through the program's own entry, the report names the code that raised, not
# main (where a build carries line information).
if ! grep -q '^Unit: Not provided$' "$work/err"; then
    grep -q '^Unit: Video.cpp$' "$work/err" || fail "the report names the wrong unit: $(cat "$work/err")"
    grep -q '^Function: qz7::TDIRECTDRAW::CreateDevice(),  line [0-9]*$' "$work/err" ||
        fail "the report names the wrong function: $(cat "$work/err")"
fi
exit 0
