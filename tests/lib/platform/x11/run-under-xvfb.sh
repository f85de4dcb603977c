#!/bin/sh
# Runs a test program on a private X server with SDL's X11 driver, so that a
# real window is opened, drawn, typed into and read back. Exit code 77 (a
# skipped test) when the X server or xdotool is not installed.
#
# Xvfb has no graphics hardware: SDL's software renderer shows the frames
# (the OpenGL emulation would only add a slow path that leaks under the leak
# checker). D-Bus keeps a few allocations until the process ends.
# QZ7_XVFB_SCREEN sets the desktop's size and depth (1024x768x24 unless set).
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
    echo "xvfb-run or xdotool is not installed" >&2
    exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 ${QZ7_XVFB_SCREEN:-1024x768x24} -nolisten tcp" \
    env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy QZ7_NO_VSYNC=1 \
    SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
    LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0" "$@"
