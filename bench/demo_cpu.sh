#!/bin/sh
# What a frame costs the program: qz7demo runs on a private X server (Xvfb)
# with SDL's X11 driver and the frame pacing on, and the processor time it
# takes in 10 seconds of steady running (after 2 seconds of start-up) is
# given as a share of one core, for a still picture and for the demo's
# moving picture. Aims: at most 2% still, at most 10% moving.
#
#   bench/demo_cpu.sh BUILD_DIR      (a release build: bin/qz7demo)
#
# The X server's own time is not counted: it is the display's cost, which a
# real display pays in its graphics hardware.
set -eu
build=${1:?usage: demo_cpu.sh BUILD_DIR}
demo=$build/bin/qz7demo
[ -x "$demo" ] || { echo "demo_cpu.sh: $demo is not built" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "demo_cpu.sh: xvfb-run is not installed" >&2; exit 77; }

# The processor time of a process in clock ticks (user + system).
ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# Runs the demo with the given arguments and prints its share of one core.
measure() {
    env -u QZ7_NO_VSYNC -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$demo" "$@" >/dev/null 2>&1 &
    pid=$!
    sleep 2
    before=$(ticks $pid)
    sleep 10
    after=$(ticks $pid)
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    hz=$(getconf CLK_TCK)
    awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { printf "%.2f", t * 100 / hz / 10 }'
}

if [ "${QZ7_DEMO_CPU_INNER:-}" != 1 ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" env QZ7_DEMO_CPU_INNER=1 sh "$0" "$@"
fi
still=$(measure --still)
moving=$(measure)
printf 'qz7demo, share of one core over 10 s under Xvfb\n'
printf '  still picture   %6s%%   (aim: at most 2%%)\n' "$still"
printf '  moving picture  %6s%%   (aim: at most 10%%)\n' "$moving"
