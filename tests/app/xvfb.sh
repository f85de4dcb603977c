#!/bin/sh
# Runs a command on a private X server with SDL's X11 driver and the software
# renderer, as the game runs on a desktop. Exit code 77 (a skipped test)
# when the X server or xdotool is not installed. QZ7_XVFB_SCREEN sets the
# desktop's size and depth (1024x768x24 unless set). The game's records go
# to a state folder of the run's own, never the tester's.
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
    echo "xvfb-run or xdotool is not installed" >&2
    exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
supp="$here/../lib/platform/x11/lsan.supp"
state=$(mktemp -d) || exit 1
trap 'rm -rf "$state"' EXIT
xvfb-run -a -s "-screen 0 ${QZ7_XVFB_SCREEN:-1024x768x24} -nolisten tcp" \
    env XDG_STATE_HOME="$state" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy QZ7_NO_VSYNC=1 \
    SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
    LSAN_OPTIONS="suppressions=$supp:print_suppressions=0" "$@"

